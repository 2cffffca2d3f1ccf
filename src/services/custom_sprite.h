#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/engine/texture.h"
#include "platform/web/image.h"

// One promoted app: its downloaded icon as a sprite over the whole texture
// (pivot at the centre) and its store package id.
struct CustomSprite {
    CustomSprite(std::shared_ptr<engine::Texture> texture, std::string package)
        : _sprite(web::makeSprite(std::move(texture))), _package(std::move(package)) {}

    engine::Sprite _sprite;
    std::string _package;
};
