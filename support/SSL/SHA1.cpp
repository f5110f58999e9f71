/*
 * Feeds numbers until a null argument, which must be passed as a pointer, since va_arg reads one.
 */
#include "support/SSL/SHA1.h"
#include <cstdarg>
#include "support/SSL/BigNumber.h"

void Sha1Hash::UpdateBigNumbers(BigNumber* first, ...) {
  va_list numbers;
  va_start(numbers, first);
  for (BigNumber* n = first; n; n = va_arg(numbers, BigNumber*)) UpdateData(n->AsByteArray(), n->GetNumBytes());
  va_end(numbers);
}
