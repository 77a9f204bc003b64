#pragma once

// The outside networks a member signs in to, links the account with, finds friends on and
// shares to, numbered as the "sns_id" of their share stamp.
enum class OutsideNetwork { Facebook = 0, Twitter = 1, Mixi = 2 };
