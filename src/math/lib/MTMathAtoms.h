#pragma once

// Every atom class of the engine.
#include "math/lib/MTAccent.h"
#include "math/lib/MTFraction.h"
#include "math/lib/MTInner.h"
#include "math/lib/MTLargeDelimiter.h"
#include "math/lib/MTLargeOperator.h"
#include "math/lib/MTMathAtom.h"
#include "math/lib/MTMathColor.h"
#include "math/lib/MTMathList.h"
#include "math/lib/MTMathSpace.h"
#include "math/lib/MTMathStack.h"
#include "math/lib/MTMathTable.h"
#include "math/lib/MTOverLine.h"
#include "math/lib/MTRadical.h"
#include "math/lib/MTTextAtom.h"
