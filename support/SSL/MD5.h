// MD5 digests (password digests of the login, texture cache names).
#pragma once
#include "support/SSL/Digest.h"

class MD5Hash : public DigestHash<Md5Engine> {};
