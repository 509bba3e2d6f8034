#pragma once
// A session's caption as it is drawn over the model's picture: in the
// host's font (bitmap_font.h), centred near the top on a dark band, its
// glyphs scaled with the picture (a glyph dot a pixel per 120 rows of
// picture, fewer when the line would not fit across it).

#include <string>

#include "host/frame/picture_overlay.h"

// The caption `text` over a picture of `width` x `height`; nothing for an
// empty text.
PictureOverlay captionOverlay(const std::string& text, int width, int height);

// The scale of a glyph's dot for `text` on that picture: 1 or more.
int captionScale(const std::string& text, int width, int height);
