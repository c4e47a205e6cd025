#pragma once
#include <cstdint>
#include <span>
#include <string>

// stb_truetype reads a font where its tables point, with no bounds checks: a
// damaged file sends it outside the data (or into endless recursion through
// composite glyphs). So a font is checked here first, as far as the UI's use
// of it reaches: the table directory; the tables stb_truetype reads (head,
// hhea, hmtx, maxp, loca, glyf and the cmap subtable it picks, of a format
// it reads); every glyph's outline within its bytes; composite glyphs naming
// real glyphs, without a cycle, and not too many points all told; each
// glyph's box the right way round (the atlas packer sizes by it).
// Empty when the font may be handed to stb_truetype, else what is wrong.
std::string truetype_fault(std::span<const uint8_t> font);

// The glyph count the font's maxp table gives (valid after truetype_fault passed).
int truetype_glyph_count(std::span<const uint8_t> font);
