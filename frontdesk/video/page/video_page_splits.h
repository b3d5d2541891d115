#pragma once
// The live page's split buttons, in the order of the page's splitButtons_:
// one, four, nine, sixteen and twenty-five cells, then the custom split.
namespace video_page_splits {

inline constexpr int kCount = 6;
inline constexpr const wchar_t* kButtonNames[kCount] = {L"BtnOneScreen",     L"BtnFourScreen",        L"BtnNineScreen",
                                                        L"BtnSixteenScreen", L"BtnTwentyFiveScreen", L"BtnCustomScreen"};
inline constexpr int kCustom = 5;

}  // namespace video_page_splits
