// Blocks on the clipboard within one process: both forms offered by a copy, a paste of each,
// text that another program put there, and what a paste refuses and the reason it gives.
#include "level/TclipBlockU.h"
#include "mainwindow/TclipboardU.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <functional>
#include <string>

namespace {

using namespace std::string_literals;

// Includes -1 and -32768, whose sign bit must survive both forms, as FFFF and 8000 in the text.
const TClipBlock Sample(3, 2, {0x04A1, 0x3005, -1, 0, -32768, 0x2FFF});
// Differs from Sample in size and code, so any write to a block that should stay alone is visible.
const TClipBlock Untouched(1, 1, {0x0123});

// Fetched at each call because Qt's clipboard needs a running QGuiApplication, which a global
// initialised before main could not count on. Qt keeps ownership.
QClipboard& Clipboard() {
  return *QGuiApplication::clipboard();
}

// Passes the length explicitly, since an encoded block contains zero bytes and a bare char pointer
// would be cut at the first one.
QByteArray Bytes(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Puts data of the given formats on the clipboard, as another program would.
void Offer(const std::function<void(QMimeData&)>& fill) {
  // The clipboard takes ownership in setMimeData, so there is no delete here, and fill has to run
  // before the handover.
  auto* data = new QMimeData;
  fill(*data);
  Clipboard().setMimeData(data);
}

TEST(Clipboard, ACopyOffersTheBinaryAndTheTextForm) {
  PutBlockOnClipboard(Sample);
  const QMimeData* data = Clipboard().mimeData();
  // Stops the test here on null, because the next lines dereference the pointer.
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data(TClipBlock::MimeType), Bytes(Sample.EncodeBinary()));
  // Spelled out instead of calling EncodeText, so that a change to the text layout shows up here
  // as well.
  EXPECT_EQ(data->text().toStdString(), "04A1 3005 FFFF\n0000 8000 2FFF\n");
  EXPECT_TRUE(data->hasFormat("text/plain"));
}

TEST(Clipboard, APasteGivesBackTheCopiedBlock) {
  PutBlockOnClipboard(Sample);
  TClipBlock block;
  std::string reason;
  ASSERT_TRUE(TakeBlockFromClipboard(block, reason)) << reason;
  EXPECT_EQ(block, Sample);
}

TEST(Clipboard, TheBinaryFormWinsOverTheText) {
  Offer([](QMimeData& data) {
    data.setData(TClipBlock::MimeType, Bytes(Sample.EncodeBinary()));
    // A valid 2 x 1 block in its own right, so a paste that chose the text would succeed and be
    // caught by the comparison with Sample.
    data.setText("0001 0002\n");
  });
  TClipBlock block;
  std::string reason;
  ASSERT_TRUE(TakeBlockFromClipboard(block, reason)) << reason;
  EXPECT_EQ(block, Sample);
}

TEST(Clipboard, AnInvalidBlockLeavesTheClipboardAsItWas) {
  // Known text to look for afterwards: neither a block with too few codes nor an empty one may
  // clear or replace it.
  Clipboard().setText("kept");
  PutBlockOnClipboard(TClipBlock(2, 2, {1, 2, 3}));
  PutBlockOnClipboard(TClipBlock());
  EXPECT_EQ(Clipboard().text(), "kept");
  EXPECT_FALSE(Clipboard().mimeData()->hasFormat(TClipBlock::MimeType));
}

struct TTextCase {
  const char* Name;
  const char* Text;
  TClipBlock Expected;
};

class ClipboardText : public testing::TestWithParam<TTextCase> {};

TEST_P(ClipboardText, PastesTextThatAnotherProgramPutThere) {
  Clipboard().setText(GetParam().Text);
  TClipBlock block;
  std::string reason;
  ASSERT_TRUE(TakeBlockFromClipboard(block, reason)) << reason;
  EXPECT_EQ(block, GetParam().Expected);
}

// The last argument turns Name into part of the test's name, so names must be unique and made of
// letters, digits or underscores. The second case mixes lower case, a tab, a 0x prefix, a short 0
// and CRLF with no final line end.
INSTANTIATE_TEST_SUITE_P(
    Clipboard, ClipboardText,
    testing::Values(TTextCase{"Canonical", "04A1 3005 FFFF\n0000 8000 2FFF\n", Sample},
                    TTextCase{"FromAWindowsEditor", "04a1\t3005  0xffff\r\n0 8000 2fff", Sample},
                    TTextCase{"OneCode", "  7 \n", TClipBlock(1, 1, {7})}),
    [](const testing::TestParamInfo<TTextCase>& info) { return std::string(info.param.Name); });

struct TRefusalCase {
  const char* Name;
  std::function<void(QMimeData&)> Fill;
  std::string Reason;
};

// Builds the expected message by running the decoder on the same text, so the cases follow its
// wording and fix only the prefix. For "1 2\n3\n" the ending is "row 2 has 1 code where row 1 has
// 2 codes".
std::string TextReason(const std::string& text) {
  TClipBlock ignored;
  std::string reason;
  EXPECT_FALSE(TClipBlock::DecodeText(text, ignored, reason));
  return "The clipboard's text is no block of tile codes: " + reason;
}

class ClipboardRefusal : public testing::TestWithParam<TRefusalCase> {};

TEST_P(ClipboardRefusal, RefusesWithAReasonAndLeavesTheBlockAlone) {
  Offer(GetParam().Fill);
  TClipBlock block = Untouched;
  std::string reason;
  EXPECT_FALSE(TakeBlockFromClipboard(block, reason));
  EXPECT_EQ(reason, GetParam().Reason);
  EXPECT_EQ(block, Untouched);
}

// Expected when the clipboard offers neither the block format nor plain text; HTML alone does not
// count as text. Empty text that was set does, and gets the decoder's reason instead.
const std::string NoBlock = "The clipboard holds no block of tile codes";

INSTANTIATE_TEST_SUITE_P(
    Clipboard, ClipboardRefusal,
    testing::Values(
        TRefusalCase{"Nothing", [](QMimeData&) {}, NoBlock},
        TRefusalCase{"AnImage",
                     [](QMimeData& data) {
                       QImage image(4, 4, QImage::Format_RGB32);
                       // A new QImage has uninitialised pixels, so it is filled before use.
                       image.fill(Qt::red);
                       data.setImageData(image);
                     },
                     NoBlock},
        TRefusalCase{"AWebPage", [](QMimeData& data) { data.setHtml("<b>0001</b>"); }, NoBlock},
        TRefusalCase{"ProseText", [](QMimeData& data) { data.setText("Hello, world"); },
                     TextReason("Hello, world")},
        TRefusalCase{"RaggedRows", [](QMimeData& data) { data.setText("1 2\n3\n"); },
                     TextReason("1 2\n3\n")},
        TRefusalCase{"EmptyText", [](QMimeData& data) { data.setText(""); }, TextReason("")},
        TRefusalCase{"DamagedBinary",
                     [](QMimeData& data) {
                       // Complete for a 1 x 1 block, 10 header bytes and one code, so the last
                       // letter of the tag is all that is wrong.
                       data.setData(TClipBlock::MimeType,
                                    Bytes("MWBX\x01\x00\x01\x00\x01\x00\x07\x00"s));
                     },
                     "The clipboard's block is damaged: wrong tag: not a block of codes"},
        TRefusalCase{"ShortBinaryAndProse",
                     [](QMimeData& data) {
                       // Neither form can be decoded here, and the reason reported is the one for
                       // the binary form, not for the text.
                       data.setData(TClipBlock::MimeType, "MWBK");
                       data.setText("Hello");
                     },
                     "The clipboard's block is damaged: holds 4 bytes, too few for a block"}),
    [](const testing::TestParamInfo<TRefusalCase>& info) { return std::string(info.param.Name); });

TEST(Clipboard, ADamagedBinaryFormGivesWayToAnIntactText) {
  Offer([](QMimeData& data) {
    // Keeps 12 of the 22 bytes: a whole header that promises six codes, followed by only one. The
    // paste must then fall back to the text and still succeed.
    data.setData(TClipBlock::MimeType, Bytes(Sample.EncodeBinary().substr(0, 12)));
    data.setText(QString::fromStdString(Sample.EncodeText()));
  });
  TClipBlock block;
  std::string reason;
  ASSERT_TRUE(TakeBlockFromClipboard(block, reason)) << reason;
  EXPECT_EQ(block, Sample);
}

}  // namespace
