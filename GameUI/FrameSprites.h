// Sprites the kit makes from sprite-frame names: at the frame's untrimmed size (its trim
// offset kept), at its trimmed rectangle's size, or cut in nine. A null, empty or unknown
// name gives null.
#pragma once

namespace eng {
class Scale9Sprite;
class Sprite;
}  // namespace eng

namespace zorui {

eng::Sprite* frameSprite(const char* name);
eng::Sprite* trimmedFrameSprite(const char* name);
eng::Scale9Sprite* nineSliceSprite(const char* name);
bool hasFrame(const char* name);

}  // namespace zorui
