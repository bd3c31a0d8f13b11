// Blocks of tile codes on the system clipboard. A copy offers two forms at once: the binary form
// under our own MIME type, which another editor window or process pastes without loss, and the
// text form as plain text, which a text editor shows and changes. A paste prefers the binary form
// and falls back on plain text, so a block edited in a text editor comes back in.
//
// Both need a QGuiApplication. On X11 the clipboard is served by the process that copied: the
// block stays pasteable only while that process runs its event loop.
#pragma once

#include <string>

class TClipBlock;

// Puts the block's two forms on the clipboard, replacing what was there. A block that is not
// valid has no forms and leaves the clipboard as it was.
void PutBlockOnClipboard(const TClipBlock& block);

// True and the clipboard's block in `block`; otherwise false, `block` untouched and a sentence
// for the status bar in `reason` ("The clipboard holds no block of tile codes", ...).
bool TakeBlockFromClipboard(TClipBlock& block, std::string& reason);
