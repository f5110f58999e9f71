-- The binding frame: argument errors name the function and the failing argument, the self error
-- comes before any call, overloads are tried newest first, and numbers convert with defined
-- results.
raises(function() CRandom.RandomInt(1, 2) end, "error in function 'RandomInt'", 'a static function called with .')
raises(function() CRandom.RandomInt(1, 2) end, "argument #1 is 'number'; 'CRandom' expected", '... names the class')
raises(function() CRandom:RandomInt(1, 2, 3) end, "argument #4 is 'number'; '[no object]' expected", 'one argument too many')
raises(function() CRandom:RandomInt(1) end, "argument #3 is '[no object]'; 'number' expected", 'one argument too few')
raises(function() CRandom:RandomInt('x', 2) end, "argument #2 is 'string'; 'number' expected", 'not a number')
eq(CRandom:RandomInt('7', 7), 7, 'a numeric string is a number')

-- Integers convert through 64 bits: out-of-range numbers wrap, NaN and infinities give 0.
eq(CRandom:RandomInt(2^32 + 5, 0), 5, 'wraps beyond 2^32')
eq(CRandom:RandomInt(-7.9, -100), -7, 'toward zero')
eq(CRandom:RandomInt(0/0, -1), 0, 'NaN')
eq(CRandom:RandomInt(1/0, -1), 0, 'infinity')
eq(CRandom:RandomFloat(0.1, 0), 0.10000000149011612, 'float rounding')
eq(CRandom:RandomFloat(1e300, 0), 1/0, 'beyond the float range')
for i = 1, 50 do
  local n = CRandom:RandomInt(1, 6)
  check(n >= 1 and n <= 6 and n == math.floor(n), 'RandomInt in range')
end

-- A text parameter takes a number's text; nil gives a null text.
eq(StringCheck:IsValidString(123, CHECKFLAG_BAISC_LATIN, EXCLUDE_NUMBERIC), true, 'a number as text')
eq(StringCheck:IsValidString(123, CHECKFLAG_BAISC_LATIN, 0), false, '... of digits')
eq(StringCheck:IsValidString(nil, CHECKFLAG_ALL, EXCLUDE_SPACEORNUMBERIC), false, 'nil text')

-- Optional arguments: omitted takes the default; an explicit nil number fails its check, an
-- explicit nil boolean is false.
local db = CSqliteDatabase:Create(':memory:', '')
local rows = db:Execute('select null as v, 5 as w')
eq(rows:GetInt(0), 0, 'default value for NULL')
eq(rows:GetInt(0, 9), 9, 'given value for NULL')
eq(rows:GetInt('w'), 5, 'the name form')
raises(function() rows:GetInt(0, nil) end, "error in function 'GetInt'", 'an explicit nil number')
rows:Release()
db:Close()

-- A method on an object destroyed after it reached the script raises the self error.
local logic = CLoginLogic:create()
logic:release()
raises(function() logic:IsValid() end, "invalid 'self' in function 'IsValid'", 'destroyed object')
raises(function() logic:Connect('127.0.0.1', 1, 0) end, "invalid 'self' in function 'Connect'", '... with arguments')
raises(function() CLogicHandler.getType(nil) end, "invalid 'self' in function 'getType'", 'nil as self')
