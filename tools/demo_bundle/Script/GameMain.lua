-- Demonstration entry script, packed into the resource archive by the main job and run from
-- there: modules come from the bundle through require, argument lists are built with
-- LogicVariant, the bit module and the director's script timers are used.
local util = require("Script/DemoUtil")

util.say("GameMain.lua running from the resource bundle")

local args = LogicVariant:createArray()
args:addVariantWithInt(7)
args:addWithUint32(4294967295)
args:addVariantWithString("\229\133\179\229\141\161")  -- "关卡" in UTF-8
args:addWithUint64(9007199254740992)
util.say(string.format("argument list of %d values: %d, %d, %s, %.0f", args:getVariantSize(),
  args:at(0):getInt(), args:at(1):getUint32(), args:at(2):getString(), args:at(3):getUint64()))

util.say(string.format("bit: band(0xF0F0, 0x0FF0) = 0x%X, cast(2^32 + 5) = %d",
  bit.band(0xF0F0, 0x0FF0), bit.cast(4294967296 + 5)))

local ticks = 0
local scheduler = eng.Director:shared():getScheduler()
local entry
entry = scheduler:scheduleScriptFunc(function(dt)
  ticks = ticks + 1
  util.say(string.format("timer tick %d (frame %d)", ticks, eng.Director:shared():getTotalFrames()))
  if ticks == 3 then
    scheduler:unscheduleScriptEntry(entry)
    util.say("done")
    os.exit(0)
  end
end, 0.1, false)
