#pragma once
// What follows a successful login: the signed-in user's folders, and the
// main window.

// Creates the users folder, the user folder and its sub-folders, in order,
// stopping at the first that cannot be made; the blacklist and face
// picture caches are emptied when they exist.
void CreateUserFolders();
// Creates, shows and centres (unless a launcher placed it) the main window,
// starts its two 4000 ms timers and keeps its handle in AppContext.
void CreateMainWnd();
