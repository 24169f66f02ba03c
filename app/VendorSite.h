#pragma once
// The vendor's web site (scheme://host[:port]), a build setting: each program links the
// generated definition it was built for (VendorSite.cpp.in).
const char* VendorSite();
