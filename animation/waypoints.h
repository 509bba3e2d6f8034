#pragma once
// Waypoints: recorded from the "start" sliders by "save" and loaded from the
// waypoint file by "read file", into waypoints[0 .. waypointCount - 1].
//
// The file is plain text, one record per waypoint: x with "%f ", y with
// "%f ", z with "%f\n ", always with a decimal point, whatever locale the
// host has set. Records are only ever appended, each in one write, so a
// saved record survives a crash of the host, no earlier record is
// overwritten, and hosts saving into the same file at once keep every record
// whole. A record is whole or absent: a write that could put down only part
// of it takes that part away again. Loading reads numbers with "%lf", so any
// layout of blanks and line ends between them is accepted.
//
// Only a regular file (or a symbolic link to one) is used: a FIFO, device or
// directory named "temp.txt" is neither read nor written, nothing is made in
// its place, and nothing waits on it.

// Relative to the process's current directory.
inline constexpr char kWaypointFileName[] = "temp.txt";

// Opens the waypoint file for reading into waypointFile, without waiting on
// it. A missing file is not created, and a file that is no regular file is
// not kept: waypointFile is then null. A file that can be read but not
// written is opened all the same. Called by init.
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
// of the file named "temp.txt" at that moment (creating it if missing), and
// stores the same point in the list (unless the list is full). When the
// file's text does not end in whitespace, or its last byte cannot be read, a
// line end goes before the record. A call interrupted by a signal (EINTR) or
// told to try again (EAGAIN) is retried a few times. A record that cannot be
// written (no regular file there, no permission, no space) is left out of
// the file, quietly; the point is stored all the same.
// Afterwards waypointFile, if open, stands at its end, so a later "read file"
// loads nothing. A place with a non-finite component is neither written nor
// stored, though the press counts as handled. Editing frames only.
void recordWaypoint();
