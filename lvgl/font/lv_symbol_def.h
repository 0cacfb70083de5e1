// Symbol texts of the built-in icon font's private-use letters. Symbols
// have no glyphs here; widgets that show the arrows draw them themselves.
#pragma once

#define LV_SYMBOL_LEFT "\xEF\x81\x93"
#define LV_SYMBOL_RIGHT "\xEF\x81\x94"
#define LV_SYMBOL_UP "\xEF\x81\xB7"
#define LV_SYMBOL_DOWN "\xEF\x81\xB8"
#define LV_SYMBOL_OK "\xEF\x80\x8C"
#define LV_SYMBOL_CLOSE "\xEF\x80\x8D"
