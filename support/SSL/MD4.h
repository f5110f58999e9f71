// MD4 digests.
#pragma once
#include "support/SSL/Digest.h"

class MD4Hash : public DigestHash<Md4Engine> {};
