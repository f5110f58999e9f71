// SHA-1 digests.
#pragma once
#include "support/SSL/Digest.h"

class BigNumber;

class Sha1Hash : public DigestHash<Sha1Engine> {
public:
  // Feeds the byte arrays of the numbers; the list ends with a null pointer.
  void UpdateBigNumbers(BigNumber* first, ...);
};
