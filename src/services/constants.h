/*
 * Holds fixed analytics names as static inline strings, so every source file that includes them
 * shares one object per name.
 */
#pragma once

#include <string>

// Category and action names for analytics events.
struct Constants {
    static inline const std::string GA_CATEGORY_TYPE_GAMEPLAY = "Game_Play";
    static inline const std::string GA_CATEGORY_TYPE_ENGAGEMENT = "Engagement";
    static inline const std::string GA_CATEGORY_TYPE_MONETIZATION = "Monetization";
    // Spelling differs between values: this one has a space where "Game_Play" has an underscore.
    // Use the constant instead of retyping the text, since a near match is a different string.
    static inline const std::string GA_CATEGORY_TYPE_CROSSPROMO = "Cross Promotion";
    static inline const std::string GA_CATEGORY_TYPE_NETWORKING = "Networking";
    static inline const std::string GA_CATEGORY_TYPE_CPX = "CrossPromoX";
    static inline const std::string GA_ACTION_TYPE_SHARE = "Share";
    static inline const std::string GA_ACTION_TYPE_AD_REQUESTED = "Ad Requested";
    static inline const std::string GA_ACTION_TYPE_AD_SHOWCALL = "Ad Show Call";
    static inline const std::string GA_ACTION_TYPE_AD_FAILED = "Ad Failed";
    static inline const std::string GA_ACTION_TYPE_AD_SERVED = "Ad Served";
    static inline const std::string GA_ACTION_TYPE_AD_CLICKED = "Ad Clicked";
    static inline const std::string GA_ACTION_TYPE_BUTTON = "Button";
};
