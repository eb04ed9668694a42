// Inside the platform: the ending report (SetEndingReport and the others in pc.h) as it will be
// printed, already in the locale's encoding, and its printing on standard error, which the end of
// the process does after the backend's shutdown without allocating. A headless run in process
// keeps it for the test to read.
#pragma once

#include <string>

namespace machine {

const std::string& EndingReport();
void PrintEndingReport();

}  // namespace machine
