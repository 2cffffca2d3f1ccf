#pragma once

// The game's version: kConvoyVersion is the release number ("1.2.3");
// kConvoyVersionText adds the git revision of a build made from a checkout
// ("1.2.3 (git 0123456789ab)", with "-modified" when the checkout had changes).
extern const char* const kConvoyVersion;
extern const char* const kConvoyVersionText;
