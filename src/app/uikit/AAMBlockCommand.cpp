/*
 * Runs a stored block inside execute() and completes as soon as it returns, so delegate and
 * observers are told before execute() gives control back. Each factory fills one of the two block
 * members and leaves the other empty.
 */
#include "app/uikit/AAMBlockCommand.h"

std::shared_ptr<AAMBlockCommand> AAMBlockCommand::commandWithBlock(Block block) {
    return std::make_shared<AAMBlockCommand>(std::move(block));
}

std::shared_ptr<AAMBlockCommand> AAMBlockCommand::commandWithBlock(BlockWithUserInfo block,
                                                                   Json userInfo) {
    return std::make_shared<AAMBlockCommand>(std::move(block), std::move(userInfo));
}

AAMBlockCommand::AAMBlockCommand(Block block) : _block(std::move(block)) {}

AAMBlockCommand::AAMBlockCommand(BlockWithUserInfo block, Json userInfo)
    : _blockWithUserInfo(std::move(block)), _userInfo(std::move(userInfo)) {}

void AAMBlockCommand::_executeCommand() {
    // With an empty block neither branch runs, and the command still completes.
    if (_block)
        _block();
    else if (_blockWithUserInfo)
        _blockWithUserInfo(_userInfo);
    _dispatchComplete();
}

void AAMBlockCommand::_teardownCommand() {
    AAMCommand::_teardownCommand();
    // What the block captured goes with the run (a block may hold the screen it animates).
    _block = nullptr;
}
