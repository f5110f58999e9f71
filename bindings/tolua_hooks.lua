-- Generator hooks for our binding packages (loaded with tolua++ -L).
--  * A parameter of type LUA_FUNCTION is a script function; it reaches native code as a handler
--    id made by the engine's handler-reference layer (tolua_isfunction / tolua_tofunction in
--    bindings/ToluaSupport.h).
--  * Numbers convert through zor_tonumber, whose result converts to the parameter's type with
--    defined behaviour (integers wrap through 64 bits) instead of the C cast from a double.
--  * Objects of classes derived from eng::Object are pushed as tracked values, which go stale
--    when the object is destroyed, under their most derived bound class: the package ends with
--    the table of those classes (eng::lua::addBoundClasses).
--  * The generated method converts its arguments before it checks its object; when that check
--    fails, the handler ids just made for function arguments are given back before the error.
--  * Values (points, sizes, rectangles, colours) reach the scripts only as copies that the
--    scripts' collector frees: made and freed through the allocator facade (zor::bind::newValue),
--    `new` collected like `new_local`, a field that is itself a value pushed as a copy, and a
--    reference result refused (declare it by value in the package).

_basic['LUA_FUNCTION'] = 'function'
_basic_ctype['function'] = 'int'

-- The function arguments converted so far in the C function being written.
local functionArgs = {}

local function dropFunctionArgs()
  local drops = {}
  for _, arg in ipairs(functionArgs) do
    table.insert(drops, 'zor_dropfunction(tolua_S,' .. arg .. '); ')
  end
  return table.concat(drops)
end

local function rewriteValues(text)
  text = string.gsub(text, 'tolua_pushusertype%(tolua_S,%(void%*%)&self%->([%w_]+),("[^"]+")%);',
                     'zor::bind::pushValueCopy(tolua_S,self->%1,%2);')
  text = string.gsub(text, '(tolua_function%(tolua_S,"new",tolua_[%w_]+_new%d%d)%);', '%1_local);')
  text = string.gsub(text, '^(static int tolua_[%w_]+_new%d%d%(lua_State%* tolua_S%))', '[[maybe_unused]] %1')
  local refType = string.match(text, '([%w_:]+)&%s*tolua_ret%s*=')
  if refType then
    error('a result of type ' .. refType .. '& would point into a native object: declare it by value')
  end
  return text
end

-- One line of generated code.
local function rewrite(text)
  if string.match(text, '^%s*static int ') then functionArgs = {} end
  text = string.gsub(text, 'tolua_tonumber%(', 'zor_tonumber(')
  text = rewriteValues(text)
  local name = string.match(text, '^%s*LUA_FUNCTION%s+([%w_]+)%s*=.*tolua_tofunction%(')
  if name then table.insert(functionArgs, name) end
  if table.getn(functionArgs) > 0 then
    local indent, raise = string.match(text, '^(%s*)if %(!self%) (tolua_error%(.*;)%s*$')
    if raise then
      text = indent .. 'if (!self) { ' .. dropFunctionArgs() .. raise .. ' }'
    end
    -- Nothing was made, or the call failed: nobody took the handlers over.
    local retIndent, retType = string.match(text, '^(%s*)([%w_:%s%*]-)%s*tolua_ret%s*=.*;%s*$')
    if retType and (string.find(retType, '%*%s*$') or string.match(retType, '^%s*bool%s*$')) then
      text = text .. '\n' .. retIndent .. 'if (!tolua_ret) { ' .. dropFunctionArgs() .. '}'
    end
  end
  return text
end

-- The generator's text goes out through write(); it is rewritten a whole line at a time. (The
-- generator's loader rewrites every "...)" of this file, so calls pass unpack(args) instead.)
local pending, pendingFile = '', nil
local function flushPending()
  if pendingFile and pending ~= '' then pendingFile:write(rewrite(pending)) end
  pending = ''
end

local generatorWrite = write
function write(...)
  local args = {...}
  if rawtype(args[1]) == 'userdata' then return generatorWrite(unpack(args)) end
  if pendingFile ~= _OUTPUT then
    flushPending()
    pendingFile = _OUTPUT
  end
  pending = pending .. table.concat(args)
  while true do
    local line, rest = string.match(pending, '^([^\n]*)\n(.*)$')
    if not line then break end
    _OUTPUT:write(rewrite(line) .. '\n')
    pending = rest
  end
end

local generatorWriteTo = writeto
function writeto(name)
  flushPending()
  return generatorWriteTo(name)
end

-- How many bases lie between the class and eng::Object, or nil when it does not derive from it.
local function objectDepth(name)
  local seen, depth = {}, 0
  while name and name ~= '' and not seen[name] do
    if name == 'eng::Object' then return depth end
    seen[name] = true
    local class = _global_classes[name]
    name = class and class.btype  -- the base, qualified
    depth = depth + 1
  end
  return nil
end

local function isEngineObject(name)
  return objectDepth(name) ~= nil
end

function post_output_hook(package)
  local rows = {}
  for name, _ in pairs(_global_classes) do
    local depth = objectDepth(name)
    if depth then
      table.insert(rows, '  zor::bind::boundClass<' .. name .. '>("' .. name .. '", ' .. depth .. '),\n')
    end
  end
  table.sort(rows)
  write('\n// Every bound engine class, for pushing objects under their most derived one.\n')
  write('static const eng::lua::BoundClass zor_boundClasses[] = {\n')
  write(table.concat(rows))
  write('};\n')
  write('[[maybe_unused]] static const bool zor_boundClassesAdded =\n')
  write('    eng::lua::addBoundClasses(zor_boundClasses, sizeof zor_boundClasses / sizeof zor_boundClasses[0]);\n')
end

local generatorPush = get_push_function
function get_push_function(t)
  local name = t and string.gsub(string.gsub(t, 'const%s+', ''), '%s+', '')
  if name and isEngineObject(name) then return 'zor_pushobject' end
  return generatorPush(t)
end
