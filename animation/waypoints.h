#pragma once
// Waypoints: recorded from the "start" sliders by "save" and loaded from the
// waypoint file by "read file", into waypoints[0 .. waypointCount - 1].
//
// The file is plain text, one record per waypoint: x with "%f ", y with
// "%f ", z with "%f\n ". Records are only ever appended, each flushed as it is
// written, so a saved record survives a crash of the host and no earlier
// record is overwritten. Loading reads numbers with "%lf", so any layout of
// blanks and line ends between them is accepted.

// Relative to the process's current directory.
inline constexpr char kWaypointFileName[] = "temp.txt";

// Opens the waypoint file for reading and updating into waypointFile. A
// missing file is not created: waypointFile is then null. Called by init.
void openWaypointFile();

// Closes waypointFile if it is open and leaves it null. Called when the
// waypoints of a run are used up; nothing reopens it.
void closeWaypointFile();

// "read file": on the first frame the button reads pressed, appends every
// waypoint read from waypointFile's current position, then never again.
// Loading ends at the end of the file, at text that is no number where an x
// is expected, at a record with a non-finite component (not stored), or when
// the list is full. A record cut short after its x is stored with the missing
// components 0. With no open stream nothing is loaded. Editing frames only,
// before recordWaypoint.
void loadWaypoints();

// "save": once per press, however many frames it is held, appends the
// record of ("start(X)", "start(Y)", "start(Z)" - sceneDepthOffset) to the end
// of the file and stores the same point in the list (unless the list is full).
// When the file's text does not end in whitespace, a line end goes before the
// record. A place with a non-finite component is neither written nor stored,
// though the press counts as handled. Without an open stream the record goes
// through a stream opened for appending (creating the file) and closed again.
// Editing frames only.
void recordWaypoint();
