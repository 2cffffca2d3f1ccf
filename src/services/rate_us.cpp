/*
 * Turns a click into a store address by replacing the first placeholder in the configured link
 * form with the encoded package id, then passes the result to the engine to open.
 */
#include "services/rate_us.h"

#include "core/settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/web/url.h"

CONVOY_REFLECT(RateUs) { r.field("AndroidBundleID", &RateUs::AndroidBundleID).method("OnClick", &RateUs::OnClick); }

void RateUs::OnClick() {
    if (AndroidBundleID.empty()) return;
    std::string link = settings::get(engine(), kStoreLinkFormKey);
    // An empty link form also ends here, since the placeholder cannot be found in it.
    const std::size_t at = link.find(kIdPlaceholder);
    if (at == std::string::npos) {
        engine().log().warning(std::string("RateUs: the setting \"") + kStoreLinkFormKey + "\" has no " +
                               kIdPlaceholder + " for the package id; nothing opened");
        return;
    }
    link.replace(at, std::string(kIdPlaceholder).size(), web::percentEncode(AndroidBundleID));
    engine().app().openUrl(link); // refuses anything but a plain http(s) address, with a warning
}
