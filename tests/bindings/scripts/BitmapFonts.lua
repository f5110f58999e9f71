-- Bitmap fonts as the scripts use them: the manager as a plain reference and the label's
-- factories and setters. Every glyph advances as far as a missing one (half the line height),
-- so sizes do not depend on the pages.
local manager = PelBFontManager:shared()
eq(tolua.type(manager), 'PelBFontManager', 'a plain reference')

local label = LabelPelBFont:create('Font/Bmp.pelf')
eq(tolua.type(label), 'LabelPelBFont', 'a tracked label')
eq(label:SetText('AB'), true, 'SetText')
eq(label:SetText('AB'), false, 'SetText of the current text')
local size = label:getContentSize()
eq(size.width, 12, 'two characters of 5 + 1')
eq(size.height, 10, 'one line')
eq(LabelPelBFont:create('Font/none.pelf'), nil, 'an unreadable font gives nil')

local full = LabelPelBFont:create('AB\nA', 'font/bmp.pelf', 1, 1, true, eng.Size(40, 30), false)
check(full ~= nil, 'the full create')
eq(full:getContentSize().width, 40, 'the maximum size')
full:setWarppedEnabled(false)
full:setMaxSize(eng.Size(0, 0), false)
eq(full:getContentSize().height, 20, 'the text size: two lines')
full:setWarppedEnabled(true)
full:setMaxSize(eng.Size(6, 50), true)
eq(full:getContentSize().height, 30, 'wrapped at 6: three lines')
full:setTextAlignment(2, 2)
eq(full:Init('A', 'font/bmp.pelf', 0, 0, false, eng.Size(0, 0), false), true, 'Init')
eq(full:Init('A', 'font/none.pelf', 0, 0, false, eng.Size(0, 0), false), false, 'Init with no font')
eq(LabelPelBFont:create('A', 'font/none.pelf', 0, 0, false, eng.Size(0, 0), false), nil, 'the full create, no font')
