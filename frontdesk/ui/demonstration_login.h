#pragma once
// Whether the signed-in login is a demonstration one: such a login may look
// but not change or keep anything (recordings, snapshots, events and the
// like are refused). Read from the login module's last login record.
bool IsDemonstrationLogin();
