// CP932 and UTF-8 for tests, so that expected texts can be written as UTF-8.

#ifndef KOB_TESTING_CP932_H_
#define KOB_TESTING_CP932_H_

#include <string>

// The CP932 bytes of a UTF-8 text. Fails the test when it cannot be converted.
std::string cp932(const std::string& utf8);

// The UTF-8 text of CP932 bytes. Fails the test when they cannot be converted.
std::string utf8(const std::string& cp932_bytes);

#endif  // KOB_TESTING_CP932_H_
