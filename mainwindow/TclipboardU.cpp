#include "mainwindow/TclipboardU.h"

#include "level/TclipBlockU.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <string_view>

namespace {

std::string_view ViewOf(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

void PutBlockOnClipboard(const TClipBlock& block) {
  if (!block.Valid()) {
    return;
  }
  const std::string binary = block.EncodeBinary();
  // The clipboard takes ownership of the data.
  auto* data = new QMimeData;
  data->setData(TClipBlock::MimeType,
                QByteArray(binary.data(), static_cast<qsizetype>(binary.size())));
  data->setText(QString::fromStdString(block.EncodeText()));
  QGuiApplication::clipboard()->setMimeData(data);
}

bool TakeBlockFromClipboard(TClipBlock& block, std::string& reason) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) {
    reason = "The clipboard holds no block of tile codes";
    return false;
  }
  // Whatever a damaged binary form says, an intact text form beside it is still the user's block;
  // the binary form's reason is the one to give when neither holds one.
  std::string binaryProblem;
  if (data->hasFormat(TClipBlock::MimeType)) {
    if (TClipBlock::DecodeBinary(ViewOf(data->data(TClipBlock::MimeType)), block, binaryProblem)) {
      return true;
    }
  }
  std::string textProblem;
  if (data->hasText()) {
    if (TClipBlock::DecodeText(data->text().toStdString(), block, textProblem)) {
      return true;
    }
  }
  if (!binaryProblem.empty()) {
    reason = "The clipboard's block is damaged: " + binaryProblem;
  } else if (!textProblem.empty()) {
    reason = "The clipboard's text is no block of tile codes: " + textProblem;
  } else {
    reason = "The clipboard holds no block of tile codes";
  }
  return false;
}
