#pragma once

#include <string>

#include "platform/engine/component.h"

// A rate button: opens this app's details page in the store, built from the
// store link form in the settings ("storeLinkForm", with "{id}" where the
// package id goes, percent-encoded). An empty package id does nothing.
class RateUs : public engine::Component {
    CONVOY_COMPONENT(RateUs)
public:
    // ---- configured ------------------------------------------------------
    std::string AndroidBundleID;

    static constexpr const char* kStoreLinkFormKey = "storeLinkForm";
    static constexpr const char* kIdPlaceholder = "{id}";

    void OnClick();
};
