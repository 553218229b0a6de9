#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The ranking screen: a title, the list of ten rows with medals for the first three places,
/// the page arrows and number, the player's own row with the name field and its pencil hint,
/// the loading indicator, the error text and a Back button.
class RankingScreenTemplate {
public:
    static constexpr const char* Name = "RankingScreen";
    static constexpr const char* RowName = "RankingRow";

    static engine::Template Template();
    /// One row of the list.
    static engine::Template Row();
};

}  // namespace tovira::content
