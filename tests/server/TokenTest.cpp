/*
 * Checks how tokens, their hashes and user ids are told from other text. Good values come from
 * Token's own generators, while the refused ones break the length, the alphabet or both, so that
 * neither check can stand in for the other.
 */
#include "server/Token.h"

#include <gtest/gtest.h>

#include <set>

namespace tovira::server {
namespace {

TEST(Token, FreshTokensAreDistinct43CharacterBase64WithDistinctHashes) {
    std::set<std::string> tokens, hashes;
    for (int i = 0; i < 200; ++i) {
        auto token = Token::Generate();
        ASSERT_EQ(token.size(), 43u);
        ASSERT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        auto hash = Token::Hash(token);
        // Stops the test when there is no hash, because the lines below dereference it.
        ASSERT_TRUE(hash);
        EXPECT_EQ(hash->size(), 64u);
        EXPECT_EQ(Token::Hash(token), hash) << "the hash is a function of the token";
        tokens.insert(token);
        hashes.insert(*hash);
    }
    EXPECT_EQ(tokens.size(), 200u);
    EXPECT_EQ(hashes.size(), 200u);
}

TEST(Token, TextThatCannotBeATokenHasNoHash) {
    auto token = Token::Generate();
    for (const std::string& text :
         {std::string(), token.substr(1), token + "A", std::string(43, '='), token.substr(0, 42) + "+",
          token.substr(0, 42) + "/", std::string(43, '\0')}) {
        EXPECT_FALSE(Token::Hash(text)) << text;
    }
}

TEST(Token, UserIdsAre32LowerCaseHexDigits) {
    auto id = Token::GenerateUserId();
    EXPECT_TRUE(Token::IsUserId(id));
    EXPECT_NE(id, Token::GenerateUserId());
    // "../" and 29 letters make 32 characters, the right length, so only the check of the digits
    // can refuse that one; 31 and 33 miss the length by one.
    const std::string refused[] = {std::string(32, 'A'), std::string(31, 'a'), std::string(33, 'a'),
                                   "../" + std::string(29, 'a')};
    for (const std::string& text : refused) {
        EXPECT_FALSE(Token::IsUserId(text)) << text;
    }
}

}  // namespace
}  // namespace tovira::server
