#pragma once

// WY_FOR_EACH(M, data, a, b, c) expands to M(data, a) M(data, b) M(data, c); up to 256 items.
#define WY_PP_PARENS ()
#define WY_PP_EXPAND(...) WY_PP_EXPAND4(WY_PP_EXPAND4(WY_PP_EXPAND4(WY_PP_EXPAND4(__VA_ARGS__))))
#define WY_PP_EXPAND4(...) WY_PP_EXPAND3(WY_PP_EXPAND3(WY_PP_EXPAND3(WY_PP_EXPAND3(__VA_ARGS__))))
#define WY_PP_EXPAND3(...) WY_PP_EXPAND2(WY_PP_EXPAND2(WY_PP_EXPAND2(WY_PP_EXPAND2(__VA_ARGS__))))
#define WY_PP_EXPAND2(...) WY_PP_EXPAND1(WY_PP_EXPAND1(WY_PP_EXPAND1(WY_PP_EXPAND1(__VA_ARGS__))))
#define WY_PP_EXPAND1(...) __VA_ARGS__

#define WY_FOR_EACH(macro, data, ...) __VA_OPT__(WY_PP_EXPAND(WY_PP_FOR_EACH_STEP(macro, data, __VA_ARGS__)))
#define WY_PP_FOR_EACH_STEP(macro, data, first, ...) \
    macro(data, first) __VA_OPT__(WY_PP_FOR_EACH_AGAIN WY_PP_PARENS(macro, data, __VA_ARGS__))
#define WY_PP_FOR_EACH_AGAIN() WY_PP_FOR_EACH_STEP
