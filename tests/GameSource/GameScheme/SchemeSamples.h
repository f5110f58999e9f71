// A screen description with one element of every type and every key the loader reads, and
// the frames, font and animation it names; the loader tests and the fuzz target's seeds
// start from it.
#pragma once
#include <string>
#include "support/JsonRead.h"

namespace schemetest {

// A JSON text the test wrote; a null value when it does not parse.
inline Json::Value parse(const std::string& text) {
  // A default-constructed Json::Value is null, so v is already the failure value before any
  // parsing starts. Every path through the function returns this one object, and no separate flag
  // or exception is set up here for a text that is rejected.
  Json::Value v;
  // Nothing is checked after this call and no message is kept, so a typing slip in a sample shows
  // up only through the null value a test gets back. A test that depends on its sample being well
  // formed should check the value for null first; otherwise it may end up exercising the loader's
  // handling of null instead of the case it was written for.
  jsonread::parse(text, v);
  // A text that is just the JSON literal null would give the same value as a broken one, so the
  // result alone cannot tell these two apart. Samples whose root is an object, like the screen
  // below, do not have this ambiguity.
  return v;
}

// Frames "f.png" and "bar.png", animation "walk", font "sans".
inline std::string everyElementScreen() {
  // The raw string ends at the first closing parenthesis followed by a double quote, so no value
  // inside may contain that pair. Spellings are part of the data and differ between blocks: the
  // background key is Backgroud in EditBoxProperty and ProgressBar, Background in ListViewProperty
  // and BackGround in PelButtonProperty. Layer and Button appear only as children, of node and
  // menu, so a walk over the top-level Elements alone misses both. Menu has no BaseProperty and
  // ZorDrag has no block of its own. Besides the frames, three elements name the font file
  // font/b.fnt: pelbutton, bmp and tabs.
  return R"({
 "ProjectInfo": {"Name": "Every", "Width": 960, "Height": 640},
 "UsedResource": {"Textrue": ["t.png"], "SpriteFrame": ["s.plist"], "Animation": ["a.anim"]},
 "Elements": [
  {"Name": "node", "Type": "Node", "BaseProperty": {"Position": {"Orientate": 4, "x": 1, "y": 2},
   "ContentSize": {"Width": 10, "Height": 20, "AutoSize": false}, "AnchorPoint": {"x": 0.5, "y": 0.5, "Ignore": false},
   "FullScreen": false, "ZOrder": 1, "Tag": 2, "Visible": true},
   "ChildElements": [
    {"Name": "layer", "Type": "Layer", "BaseProperty": {"ContentSize": {"Width": 10, "Height": 10}, "AnchorPoint": {"x": 0, "y": 0}},
     "LayerProperty": {"TouchEnabled": true, "AccelerometerEnabled": true}}]},
  {"Name": "color", "Type": "LayerColor", "BaseProperty": {"ContentSize": {"Width": 30, "Height": 40}, "AnchorPoint": {"x": 0, "y": 0}},
   "LayerColorProperty": {"Color": {"Alpha": 128, "Red": 255, "Green": 2, "Blue": 3}, "TouchEnabled": false, "AccelerometerEnabled": false}},
  {"Name": "gradient", "Type": "LayerGradiend", "BaseProperty": {"ContentSize": {"Width": 30, "Height": 40}, "AnchorPoint": {"x": 0, "y": 0}},
   "LayerGrdientProperty": {"StartColor": {"Alpha": 255, "Red": 1, "Green": 2, "Blue": 3},
    "EndColor": {"Alpha": 10, "Red": 4, "Green": 5, "Blue": 6}, "Vector": {"x": 1, "y": 0}}},
  {"Name": "scroll", "Type": "ScrollView", "BaseProperty": {"ContentSize": {"Width": 100, "Height": 50}, "AnchorPoint": {"x": 0, "y": 0}},
   "ScrollView": {"ScrollViewDirection": 1, "ClipsToBounds": true, "Bounds": false}},
  {"Name": "sprite", "Type": "Sprite", "BaseProperty": {"ContentSize": {"Width": 0, "Height": 0, "AutoSize": true}, "AnchorPoint": {"x": 0, "y": 0}},
   "SpriteProperty": {"IsFrame": true, "Sprite": "f.png"}},
  {"Name": "animation", "Type": "Animation", "BaseProperty": {"ContentSize": {"Width": 8, "Height": 8}, "AnchorPoint": {"x": 0, "y": 0}},
   "AnimationProperty": {"Animation": "walk"}},
  {"Name": "edit", "Type": "EditBox", "BaseProperty": {"ContentSize": {"Width": 120, "Height": 30}, "AnchorPoint": {"x": 0, "y": 0}},
   "EditBoxProperty": {"Backgroud": "bar.png", "MaxLenght": 12, "Text": "hi", "Placeholder": "name",
    "TextColor": {"Alpha": 0, "Red": 9, "Green": 8, "Blue": 7}, "PlaceholderColor": {"Alpha": 0, "Red": 1, "Green": 1, "Blue": 1},
    "InputFlag": "password", "InputMode": "Numeric", "ReturnType": "GO"}},
  {"Name": "menu", "Type": "Menu", "MenuProperty": {"Alignment": 0, "Padding": 4, "CutIndex": 0},
   "ChildElements": [
    {"Name": "button", "Type": "Button", "BaseProperty": {"Position": {"Orientate": 7, "x": 12, "y": 13},
     "ContentSize": {"Width": 8, "Height": 8, "AutoSize": true}, "AnchorPoint": {"x": 0, "y": 0}, "Visible": true},
     "ButtonProperty": {"NormalFrame": "f.png", "SelectedFrame": "f.png", "DisabledFrame": "bar.png"}}]},
  {"Name": "label", "Type": "Label", "BaseProperty": {"ContentSize": {"Width": 0, "Height": 0, "AutoSize": true}, "AnchorPoint": {"x": 0, "y": 0}},
   "LabelProperty": {"Text": "Label", "Font": "sans", "FontSize": 12, "Dimensions": {"Width": 0, "Height": 0},
    "TextColor": {"Alpha": 255, "Red": 255, "Green": 255, "Blue": 0}, "TextAlignment": {"Vertical": 1, "Horizontal": 2}}},
  {"Name": "pel", "Type": "PelLabel", "BaseProperty": {"ContentSize": {"Width": 0, "Height": 0, "AutoSize": true}, "AnchorPoint": {"x": 0, "y": 0}},
   "PelLabelProperty": {"Text": "Pel", "Font": "sans", "FontSize": 14, "TextColor": {"Alpha": 255, "Red": 10, "Green": 20, "Blue": 30},
    "StrokerColor": {"Alpha": 255, "Red": 1, "Green": 2, "Blue": 3}, "TextAlignment": {"Vertical": 0, "Horizontal": 1},
    "MaxSize": {"Width": 200, "Height": 50}, "Warpped": true, "ClippingToBounds": false}},
  {"Name": "list", "Type": "ListView", "BaseProperty": {"ContentSize": {"Width": 100, "Height": 200}, "AnchorPoint": {"x": 0, "y": 0}},
   "ListViewProperty": {"NodeSize": {"Width": 100, "Height": 20}, "Background": "bar.png", "ScrollBar": "bar.png",
    "ScrollBarWidth": 4, "OneLineCount": 1, "Type": 1}},
  {"Name": "progress", "Type": "ProgressBar", "BaseProperty": {"ContentSize": {"Width": 10, "Height": 10}, "AnchorPoint": {"x": 0, "y": 0}},
   "ProgressBar": {"Image": "f.png", "Backgroud": "bar.png", "BGDown": true, "Type": 1, "Percentage": 50, "Reverse": false,
    "Midpoint": {"x": 0, "y": 0.5}}},
  {"Name": "pelbutton", "Type": "PelButton", "BaseProperty": {"ContentSize": {"Width": 60, "Height": 20}, "AnchorPoint": {"x": 0, "y": 0}},
   "PelButtonProperty": {"BackGround": "bar.png", "FramSize": {"Width": 60, "Height": 20}, "IsUsedNumber": true, "NumberFrame": "f.png",
    "NumberPos": {"x": 50, "y": 15}, "IsCheckBtn": false, "IsZoomBtn": true,
    "Normal": {"Type": 0, "Frame": "bar.png", "Color": {"Alpha": 0, "Red": 1, "Green": 2, "Blue": 3}, "Font": "sans", "FontSize": 12, "Text": "OK"},
    "Down": {"Type": 1, "Frame": "bar.png", "Color": {"Alpha": 0, "Red": 1, "Green": 2, "Blue": 3}, "ColorStroker": {"Alpha": 0, "Red": 0, "Green": 0, "Blue": 0},
     "Font": "sans", "FontSize": 12, "Text": "OK"},
    "Disable": {"Type": 2, "Frame": "bar.png", "Font": "font/b.fnt", "Text": "OK"},
    "Select": {"Type": 3, "Frame": "f.png"}}},
  {"Name": "gui", "Type": "GUILayer", "BaseProperty": {"ContentSize": {"Width": 10, "Height": 10}, "AnchorPoint": {"x": 0, "y": 0}},
   "GUILayerProperty": {"TouchEnabled": true, "AccelerometerEnabled": false}},
  {"Name": "window", "Type": "ZorWindow", "BaseProperty": {"ContentSize": {"Width": 200, "Height": 100}, "AnchorPoint": {"x": 0, "y": 0}},
   "ZorWindow": {"ActSize": true, "ActFade": false, "ActMove": true, "ActStartPos": {"Orientate": 7, "x": 0, "y": -100},
    "ActEndPos": {"Orientate": 4, "x": 0, "y": 0}, "ActionTime": 0.5, "WindowType": 2, "TouchEnabled": true, "AccelerometerEnabled": false}},
  {"Name": "nine", "Type": "Scale9Sprite", "BaseProperty": {"ContentSize": {"Width": 40, "Height": 40}, "AnchorPoint": {"x": 0, "y": 0}},
   "Scale9SpriteProperty": {"Sprite": "bar.png", "CapInsetRect": {"x": 1, "y": 1, "Width": 2, "Height": 2}}},
  {"Name": "bmp", "Type": "BmpLabel", "BaseProperty": {"ContentSize": {"Width": 10, "Height": 10}, "AnchorPoint": {"x": 0, "y": 0}},
   "BmpLabelProperty": {"Text": "12", "FontFilePath": "font/b.fnt", "TextAlignment": {"Vertical": 0, "Horizontal": 0},
    "MaxSize": {"Width": 0, "Height": 0}, "Warpped": false, "AutoSize": true}},
  {"Name": "combo", "Type": "ZorComBox", "BaseProperty": {"ContentSize": {"Width": 10, "Height": 10}, "AnchorPoint": {"x": 0, "y": 0}},
   "ZorComBox": {"BackGround": "bar.png", "Size": {"Width": 100, "Height": 20}, "ButtonNormal": "f.png", "ButtonDisable": "f.png",
    "TableBG": "bar.png", "SrollBaBG": "bar.png", "Select": "bar.png", "FontName": "sans", "FontSize": 12}},
  {"Name": "tabs", "Type": "ZorTabBar", "BaseProperty": {"ContentSize": {"Width": 10, "Height": 10}, "AnchorPoint": {"x": 0, "y": 0}},
   "ZorTabBar": {"BackGround": "bar.png", "FrameSize": {"Width": 200, "Height": 30}, "ItemSize": {"Width": 50, "Height": 30}, "Type": 0,
    "StateNormal": "bar.png", "StateSelect": "bar.png", "StateDisable": "bar.png", "LeftBar": "f.png", "RightBar": "f.png",
    "FontFilePath": "font/b.fnt"}},
  {"Name": "stack", "Type": "ZorStackedView", "BaseProperty": {"ContentSize": {"Width": 10, "Height": 10}, "AnchorPoint": {"x": 0, "y": 0}},
   "ZorStackedView": {"BackGround": "bar.png", "FrameSize": {"Width": 100, "Height": 100}, "Type": 0}},
  {"Name": "drag", "Type": "ZorDrag", "BaseProperty": {"ContentSize": {"Width": 10, "Height": 10}, "AnchorPoint": {"x": 0, "y": 0}}},
  {"Name": "slider", "Type": "ZorSlider", "BaseProperty": {"ContentSize": {"Width": 10, "Height": 10}, "AnchorPoint": {"x": 0, "y": 0}},
   "ZorSlider": {"BackGroundSprite": "bar.png", "ProgressSprite": "bar.png", "ThumbSprite": "f.png", "Enable": true,
    "MinimumValue": 0, "MaximumValue": 10, "LeftOffset": 1, "RightOffset": 1}},
  {"Name": "switch", "Type": "ZorSwitch", "BaseProperty": {"ContentSize": {"Width": 10, "Height": 10}, "AnchorPoint": {"x": 0, "y": 0}},
   "ZorSwitch": {"BackGroundSprite": "bar.png", "ThumbSprite": "f.png", "Enable": true, "OnIsRightSide": true, "LeftOffset": 1, "RightOffset": 1}},
  {"Name": "timer", "Type": "ZorTimer", "BaseProperty": {"ContentSize": {"Width": 0, "Height": 0}, "AnchorPoint": {"x": 0, "y": 0}},
   "ZorTimer": {"Interval": {"Value": 0.5}, "Repeat": {"Value": 3}, "Delay": {"Value": 1}}},
  {"Name": "batch", "Type": "ZorSpriteBatch", "BaseProperty": {"ContentSize": {"Width": 100, "Height": 100}, "AnchorPoint": {"x": 0, "y": 0}},
   "ZorSpriteBatch": {"BatchType": 1, "BatchChildType": 1, "IsTexture": false, "SpriteName": "bar.png", "CellSize": {"Width": 10, "Height": 10},
    "TableOffset": {"x": 1, "y": 1}, "SpriteSize": {"Width": 10, "Height": 10}, "CapInsets": {"x": 1, "y": 1, "Width": 2, "Height": 2}}},
  {"Name": "joint", "Type": "ZorSpriteJoint", "BaseProperty": {"ContentSize": {"Width": 50, "Height": 50}, "AnchorPoint": {"x": 0, "y": 0}},
   "ZorSpriteJoint": {"SpriteType": 3, "SpriteName": "bar.png", "CapInsets": {"x": 1, "y": 1, "Width": 2, "Height": 2}}}
 ]
})";
}

}  // namespace schemetest
