#pragma once
// The entry functions of the app centre's pages: a page built from its
// layout (Page::kLayout) into the place it is given, then hosted there.
#include <vexor/directui/container.h>
#include <vexor/directui/dialog_builder.h>

#include <memory>

#include "ui/base_page.h"

// Null when the layout does not build. The page's root is the built
// layout's top control, or its control named `rootName` when one is given.
template <class Page>
std::unique_ptr<Page> BuildHostedPage(DirectUICore::CContainerUI* parent, DirectUICore::CAppWindow* owner,
                                      DirectUICore::CPaintManagerUI& paintManager, const wchar_t* rootName = nullptr) {
  auto page = std::make_unique<Page>();
  DirectUICore::CDialogBuilder builder;
  DirectUICore::CControlUI* built = builder.Create(Page::kLayout, page.get(), &paintManager, parent);
  if (!built) return nullptr;
  auto* root = dynamic_cast<DirectUICore::CContainerUI*>(
      rootName ? paintManager.FindSubControlByName(parent, rootName) : built);
  if (!root) return nullptr;
  HostPage(*page, root, owner, paintManager);
  return page;
}
