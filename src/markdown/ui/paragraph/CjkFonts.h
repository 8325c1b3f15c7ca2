#pragma once

namespace vontel::markdown {

// Chinese in the system font falls back to the installed Noto Sans CJK, preferring its
// Simplified Chinese glyph forms over the Japanese ones fontconfig would pick first. Once per
// process, main thread.
void preferNotoCjkForChinese();

}  // namespace vontel::markdown
