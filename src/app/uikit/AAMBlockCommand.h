/*
 * Lets an ordinary function call stand as a command, with or without a JSON argument. The
 * constructor chosen decides which form the run uses.
 */
#pragma once

#include <functional>
#include <memory>

#include "app/uikit/AAMCommand.h"
#include "platform/foundation/Json.h"

// Calls a block and completes at once.
class AAMBlockCommand : public AAMCommand {
  public:
    using Block = std::function<void()>;
    using BlockWithUserInfo = std::function<void(const Json& userInfo)>;

    static std::shared_ptr<AAMBlockCommand> commandWithBlock(Block block);
    static std::shared_ptr<AAMBlockCommand> commandWithBlock(BlockWithUserInfo block,
                                                             Json userInfo);

    explicit AAMBlockCommand(Block block);
    AAMBlockCommand(BlockWithUserInfo block, Json userInfo);

  protected:
    void _executeCommand() override;
    void _teardownCommand() override;

  private:
    Block _block;
    BlockWithUserInfo _blockWithUserInfo;
    // Kept from construction until the run, when it is passed to _blockWithUserInfo; the plain
    // form leaves it unused.
    Json _userInfo;
};
