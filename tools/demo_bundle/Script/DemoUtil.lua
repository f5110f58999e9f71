-- A module of the demonstration bundle, loaded by require through the bundle loader.
local M = {}
function M.say(text)
  io.write("  script: ", text, "\n")
end
return M
