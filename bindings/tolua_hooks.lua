-- Generator hooks for our binding packages (loaded with tolua++ -L).
--  * A parameter of type LUA_FUNCTION is a script function; it reaches native code as a handler
--    id made by the engine's handler-reference layer (tolua_isfunction / tolua_tofunction in
--    bindings/ToluaSupport.h).
--  * Numbers convert through zor_tonumber, whose result converts to the parameter's type with
--    defined behaviour (integers wrap through 64 bits) instead of the C cast from a double.
--  * Objects of classes derived from eng::Object are pushed as tracked values, which go stale
--    when the object is destroyed.
--  * The generated method converts its arguments before it checks its object; when that check
--    fails, the handler ids just made for function arguments are given back before the error.

_basic['LUA_FUNCTION'] = 'function'
_basic_ctype['function'] = 'int'

-- The function arguments converted so far in the C function being written.
local functionArgs = {}

local function rewrite(text)
  if string.match(text, '^%s*static int$') then functionArgs = {} end
  text = string.gsub(text, 'tolua_tonumber%(', 'zor_tonumber(')
  local name = string.match(text, '^%s*LUA_FUNCTION%s+([%w_]+)%s*=.*tolua_tofunction%(')
  if name then table.insert(functionArgs, name) end
  if table.getn(functionArgs) > 0 then
    local indent, raise = string.match(text, '^(%s*)if %(!self%) (tolua_error%(.*;)%s*$')
    if raise then
      local drops = {}
      for _, arg in ipairs(functionArgs) do
        table.insert(drops, 'zor_dropfunction(tolua_S,' .. arg .. '); ')
      end
      text = indent .. 'if (!self) { ' .. table.concat(drops) .. raise .. ' }'
    end
  end
  return text
end

local generatorOutput = output
function output(...)
  local args = {...}
  for i, text in ipairs(args) do
    if type(text) == 'string' then args[i] = rewrite(text) end
  end
  return generatorOutput(unpack(args))
end

local function isEngineObject(name)
  local seen = {}
  while name and name ~= '' and not seen[name] do
    if name == 'eng::Object' then return true end
    seen[name] = true
    local class = _global_classes[name]
    name = class and class.btype  -- the base, qualified
  end
  return false
end

local generatorPush = get_push_function
function get_push_function(t)
  local name = t and string.gsub(string.gsub(t, 'const%s+', ''), '%s+', '')
  if name and isEngineObject(name) then return 'zor_pushobject' end
  return generatorPush(t)
end
