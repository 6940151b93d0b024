#pragma once

// This build's version: the project's, and the commit it was built from (generated at build time).
extern const char* const kBuildVersion;
