#pragma once

#include "platform/graphics/Geometry.h"

// The UI layer shares the geometry of the graphics layer.
namespace ui {

using graphics::AffineTransform;
using graphics::EdgeInsets;
using graphics::Point;
using graphics::Rect;
using graphics::RectEdge;
using graphics::Size;

using graphics::EdgeInsetsInsetRect;
using graphics::PointApplyAffineTransform;
using graphics::RectApplyAffineTransform;
using graphics::RectContainsPoint;
using graphics::RectContainsRect;
using graphics::RectDivide;
using graphics::RectGetHeight;
using graphics::RectGetMaxX;
using graphics::RectGetMaxY;
using graphics::RectGetMidX;
using graphics::RectGetMidY;
using graphics::RectGetMinX;
using graphics::RectGetMinY;
using graphics::RectGetWidth;
using graphics::RectInset;
using graphics::RectIntegral;
using graphics::RectIntersection;
using graphics::RectIntersectsRect;
using graphics::RectIsEmpty;
using graphics::RectIsNull;
using graphics::RectNull;
using graphics::RectOffset;
using graphics::RectStandardize;
using graphics::RectUnion;
using graphics::SizeApplyAffineTransform;
using graphics::toString;

}  // namespace ui
