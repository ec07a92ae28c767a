<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>AppController</name>
    <message>
        <source>Not following</source>
        <translation>Not following</translation>
    </message>
    <message>
        <source>Open an Audio File</source>
        <translation>Open an Audio File</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>A file named “%1” already exists</source>
        <translation>A file named “%1” already exists</translation>
    </message>
    <message>
        <source>%1 is a folder: copy one file to show it</source>
        <translation>%1 is a folder: copy one file to show it</translation>
    </message>
    <message>
        <source>The file is already named “%1”: nothing needs renaming</source>
        <translation>The file is already named “%1”: nothing needs renaming</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>The file is on a read-only volume</source>
        <translation>The file is on a read-only volume</translation>
    </message>
    <message>
        <source>The file was moved or deleted</source>
        <translation>The file was moved or deleted</translation>
    </message>
    <message>
        <source>“%1” cannot be a file name</source>
        <translation>“%1” cannot be a file name</translation>
    </message>
    <message>
        <source>The file could not be renamed (error %1)</source>
        <translation>The file could not be renamed (error %1)</translation>
    </message>
    <message>
        <source>&lt;p&gt;This help is also &lt;a href=&quot;%1&quot;&gt;online&lt;/a&gt;.&lt;/p&gt;</source>
        <translation>&lt;p&gt;This help is also &lt;a href=&quot;%1&quot;&gt;online&lt;/a&gt;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Media Rage</source>
        <translation>Media Rage</translation>
    </message>
    <message>
        <source>The Tagger</source>
        <translation>The Tagger</translation>
    </message>
    <message>
        <source>ID3X</source>
        <translation>ID3X</translation>
    </message>
    <message>
        <source>Other Application…</source>
        <translation>Other Application…</translation>
    </message>
    <message>
        <source>The application could not be started</source>
        <translation>The application could not be started</translation>
    </message>
    <message>
        <source>%1 (not installed: %2)</source>
        <translation>%1 (not installed: %2)</translation>
    </message>
    <message>
        <source>Opens the file in %1</source>
        <translation>Opens the file in %1</translation>
    </message>
    <message>
        <source>No web browser is set up to open %1</source>
        <translation>No web browser is set up to open %1</translation>
    </message>
    <message>
        <source>No application on this system opens %1: links</source>
        <translation>No application on this system opens %1: links</translation>
    </message>
    <message>
        <source>%1 could not be opened</source>
        <translation>%1 could not be opened</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 could not be started: %2</translation>
    </message>
    <message>
        <source>the file was moved or deleted</source>
        <translation>the file was moved or deleted</translation>
    </message>
    <message>
        <source>Open With</source>
        <translation>Open With</translation>
    </message>
    <message>
        <source>&amp;Applications that open %1:</source>
        <translation>&amp;Applications that open %1:</translation>
    </message>
    <message>
        <source>Fill in the setting %1 in the preferences to use this</source>
        <translation>Fill in the setting %1 in the preferences to use this</translation>
    </message>
    <message>
        <source>No application on this system opens nimbara: links, so these searches go nowhere</source>
        <translation>No application on this system opens nimbara: links, so these searches go nowhere</translation>
    </message>
    <message>
        <source>Find songs that share a tag, in %1</source>
        <translation>Find songs that share a tag, in %1</translation>
    </message>
    <message>
        <source>Audio files (%1)</source>
        <translation>Audio files (%1)</translation>
    </message>
    <message>
        <source>Rename to:   %1</source>
        <translation>Rename to:   %1</translation>
    </message>
    <message>
        <source>Find all songs &quot;%1&quot; in Nimbara</source>
        <translation>Find all songs &quot;%1&quot; in Nimbara</translation>
    </message>
    <message>
        <source>Find all songs of album &quot;%1&quot; in Nimbara</source>
        <translation>Find all songs of album &quot;%1&quot; in Nimbara</translation>
    </message>
    <message>
        <source>Find all songs of artist &quot;%1&quot; in Nimbara</source>
        <translation>Find all songs of artist &quot;%1&quot; in Nimbara</translation>
    </message>
    <message>
        <source>Find all songs of %1 in Nimbara</source>
        <translation>Find all songs of %1 in Nimbara</translation>
    </message>
    <message>
        <source>Find all songs of genre &quot;%1&quot; in Nimbara</source>
        <translation>Find all songs of genre &quot;%1&quot; in Nimbara</translation>
    </message>
    <message>
        <source>Find all songs of composer &quot;%1&quot; in Nimbara</source>
        <translation>Find all songs of composer &quot;%1&quot; in Nimbara</translation>
    </message>
    <message>
        <source>The application Media Rage could not be found and launched.</source>
        <translation>The application Media Rage could not be found and launched.</translation>
    </message>
    <message>
        <source>The application The Tagger could not be found and launched.</source>
        <translation>The application The Tagger could not be found and launched.</translation>
    </message>
    <message>
        <source>The application ID3X could not be found and launched.</source>
        <translation>The application ID3X could not be found and launched.</translation>
    </message>
    <message>
        <source>Chapters</source>
        <translation>Chapters</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>All Tags</source>
        <translation>All Tags</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>CopiedFilesSource</name>
    <message>
        <source>Following: clipboard</source>
        <translation>Following: clipboard</translation>
    </message>
    <message>
        <source> (this desktop shows copied files only while this window has focus)</source>
        <translation> (this desktop shows copied files only while this window has focus)</translation>
    </message>
    <message numerus="yes">
        <source>%n items copied: copy one file to show it</source>
        <translation>
            <numerusform>%n item copied: copy one file to show it</numerusform>
            <numerusform>%n items copied: copy one file to show it</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CoverStepper</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>(only the cover is shown)</source>
        <translation>(only the cover is shown)</translation>
    </message>
</context>
<context>
    <name>DesktopApps</name>
    <message>
        <source>it is not installed</source>
        <translation>it is not installed</translation>
    </message>
</context>
<context>
    <name>ElidedLabel</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copy</translation>
    </message>
</context>
<context>
    <name>FollowedSources</name>
    <message>
        <source>Copied files</source>
        <translation>Copied files</translation>
    </message>
    <message>
        <source>The file you copied in the file manager (Ctrl+C on one file)</source>
        <translation>The file you copied in the file manager (Ctrl+C on one file)</translation>
    </message>
    <message>
        <source>Player: current track</source>
        <translation>Player: current track</translation>
    </message>
    <message>
        <source>The track the media player plays</source>
        <translation>The track the media player plays</translation>
    </message>
    <message>
        <source>Player: selected track</source>
        <translation>Player: selected track</translation>
    </message>
    <message>
        <source>Media players do not share their selection, so this follows the current track too</source>
        <translation>Media players do not share their selection, so this follows the current track too</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Tunewell Help</source>
        <translation>Tunewell Help</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>ItemTableWindow</name>
    <message>
        <source>Type to filter</source>
        <translation>Type to filter</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>%1 of %2 shown</source>
        <translation>%1 of %2 shown</translation>
    </message>
</context>
<context>
    <name>LyricsWindow</name>
    <message>
        <source>Lyrics</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>No lyrics</source>
        <translation>No lyrics</translation>
    </message>
    <message>
        <source>Synced lyrics</source>
        <translation>Synced lyrics</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Line</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tunewell</source>
        <translation>Tunewell</translation>
    </message>
    <message>
        <source>F&amp;ollow</source>
        <translation>F&amp;ollow</translation>
    </message>
    <message>
        <source>Show the file that the chosen source names, as it changes</source>
        <translation>Show the file that the chosen source names, as it changes</translation>
    </message>
    <message>
        <source>Source to follow</source>
        <translation>Source to follow</translation>
    </message>
    <message>
        <source>Cover or file icon</source>
        <translation>Cover or file icon</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duration:</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Bit rate:</source>
        <translation>Bit rate:</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>Bit rate</translation>
    </message>
    <message>
        <source>Channels:</source>
        <translation>Channels:</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>Tag:</source>
        <translation>Tag:</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Artist:</source>
        <translation>Artist:</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>Album:</source>
        <translation>Album:</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Year:</source>
        <translation>Year:</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Track:</source>
        <translation>Track:</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>Composer:</source>
        <translation>Composer:</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Composer</translation>
    </message>
    <message>
        <source>Genre:</source>
        <translation>Genre:</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Encoder:</source>
        <translation>Encoder:</translation>
    </message>
    <message>
        <source>Encoder</source>
        <translation>Encoder</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Comment:</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>Cover:</source>
        <translation>Cover:</translation>
    </message>
    <message>
        <source>Cover</source>
        <translation>Cover</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>&amp;Rename</translation>
    </message>
    <message>
        <source>Rename the file from its tags</source>
        <translation>Rename the file from its tags</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Find in &amp;Nimbara</source>
        <translation>Find in &amp;Nimbara</translation>
    </message>
    <message>
        <source>Find songs that share a tag, in Nimbara</source>
        <translation>Find songs that share a tag, in Nimbara</translation>
    </message>
    <message>
        <source>Find in Nimbara</source>
        <translation>Find in Nimbara</translation>
    </message>
    <message>
        <source>Edit &amp;tags</source>
        <translation>Edit &amp;tags</translation>
    </message>
    <message>
        <source>Open the file in a tag editor</source>
        <translation>Open the file in a tag editor</translation>
    </message>
    <message>
        <source>Edit tags</source>
        <translation>Edit tags</translation>
    </message>
    <message>
        <source>&amp;Lyrics</source>
        <translation>&amp;Lyrics</translation>
    </message>
    <message>
        <source>Show the lyrics in a window of their own</source>
        <translation>Show the lyrics in a window of their own</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>&amp;Share</source>
        <translation>&amp;Share</translation>
    </message>
    <message>
        <source>Open a listening status of this song in the browser</source>
        <translation>Open a listening status of this song in the browser</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Hel&amp;p</source>
        <translation>Hel&amp;p</translation>
    </message>
    <message>
        <source>Show the help</source>
        <translation>Show the help</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>&amp;Open…</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Copy &amp;All</source>
        <translation>Copy &amp;All</translation>
    </message>
    <message>
        <source>Copy every field as lines of label and value</source>
        <translation>Copy every field as lines of label and value</translation>
    </message>
    <message>
        <source>Ctrl+Shift+C</source>
        <translation>Ctrl+Shift+C</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Preferences…</translation>
    </message>
    <message>
        <source>Tunewell &amp;Help</source>
        <translation>Tunewell &amp;Help</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>&amp;Donate…</source>
        <translation>&amp;Donate…</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Reload</translation>
    </message>
    <message>
        <source>Read the file shown again from disk</source>
        <translation>Read the file shown again from disk</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Album artist:</source>
        <translation>Album artist:</translation>
    </message>
    <message>
        <source>Album artist</source>
        <translation>Album artist</translation>
    </message>
    <message>
        <source>Disc:</source>
        <translation>Disc:</translation>
    </message>
    <message>
        <source>Disc</source>
        <translation>Disc</translation>
    </message>
    <message>
        <source>Tunewell Home &amp;Page</source>
        <translation>Tunewell Home &amp;Page</translation>
    </message>
    <message>
        <source>&amp;Chapters…</source>
        <translation>&amp;Chapters…</translation>
    </message>
    <message>
        <source>List the file&apos;s chapters</source>
        <translation>List the file&apos;s chapters</translation>
    </message>
    <message>
        <source>Chapters</source>
        <translation>Chapters</translation>
    </message>
    <message>
        <source>All ta&amp;gs…</source>
        <translation>All ta&amp;gs…</translation>
    </message>
    <message>
        <source>List every tag item as the file stores it</source>
        <translation>List every tag item as the file stores it</translation>
    </message>
    <message>
        <source>All tags</source>
        <translation>All tags</translation>
    </message>
    <message>
        <source>Codec:</source>
        <translation>Codec:</translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>ReplayGain:</source>
        <translation>ReplayGain:</translation>
    </message>
    <message>
        <source>ReplayGain</source>
        <translation>ReplayGain</translation>
    </message>
    <message>
        <source>Rating:</source>
        <translation>Rating:</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>Rating</translation>
    </message>
    <message>
        <source>Play count:</source>
        <translation>Play count:</translation>
    </message>
    <message>
        <source>Play count</source>
        <translation>Play count</translation>
    </message>
    <message>
        <source>BPM:</source>
        <translation>BPM:</translation>
    </message>
    <message>
        <source>BPM</source>
        <translation>BPM</translation>
    </message>
    <message>
        <source>Label:</source>
        <translation>Label:</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Label</translation>
    </message>
    <message>
        <source>ISRC:</source>
        <translation>ISRC:</translation>
    </message>
    <message>
        <source>ISRC</source>
        <translation>ISRC</translation>
    </message>
    <message>
        <source>Lossless check:</source>
        <translation>Lossless check:</translation>
    </message>
    <message>
        <source>Lossless check</source>
        <translation>Lossless check</translation>
    </message>
    <message>
        <source>Loudness:</source>
        <translation>Loudness:</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Loudness</translation>
    </message>
    <message>
        <source>Spectr&amp;um</source>
        <translation>Spectr&amp;um</translation>
    </message>
    <message>
        <source>Decode the file to show its spectrum, whether it looks lossless, and its loudness</source>
        <translation>Decode the file to show its spectrum, whether it looks lossless, and its loudness</translation>
    </message>
    <message>
        <source>Spectrum progress</source>
        <translation>Spectrum progress</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spectrum</translation>
    </message>
    <message>
        <source>Time across, frequency up; right-click to copy or save it</source>
        <translation>Time across, frequency up; right-click to copy or save it</translation>
    </message>
    <message>
        <source>&amp;Spectrum</source>
        <translation>&amp;Spectrum</translation>
    </message>
    <message>
        <source>Show the spectrum, the lossless check and the loudness</source>
        <translation>Show the spectrum, the lossless check and the loudness</translation>
    </message>
    <message>
        <source>The picture before (Left on the picture)</source>
        <translation>The picture before (Left on the picture)</translation>
    </message>
    <message>
        <source>Picture before</source>
        <translation>Picture before</translation>
    </message>
    <message>
        <source>The next picture (Right on the picture)</source>
        <translation>The next picture (Right on the picture)</translation>
    </message>
    <message>
        <source>Next picture</source>
        <translation>Next picture</translation>
    </message>
</context>
<context>
    <name>MediaPlayerSource</name>
    <message>
        <source>%1 is stopped</source>
        <translation>%1 is stopped</translation>
    </message>
    <message>
        <source>%1 plays a stream, not a file</source>
        <translation>%1 plays a stream, not a file</translation>
    </message>
    <message>
        <source>%1 plays something that is not a file</source>
        <translation>%1 plays something that is not a file</translation>
    </message>
    <message>
        <source>%1 plays a file whose path is longer than %2 bytes, the longest there can be</source>
        <translation>%1 plays a file whose path is longer than %2 bytes, the longest there can be</translation>
    </message>
    <message>
        <source>%1 names no file for its track</source>
        <translation>%1 names no file for its track</translation>
    </message>
    <message>
        <source>No player found</source>
        <translation>No player found</translation>
    </message>
    <message>
        <source>Following: %1 (player)</source>
        <translation>Following: %1 (player)</translation>
    </message>
    <message>
        <source>%1 does not answer</source>
        <translation>%1 does not answer</translation>
    </message>
</context>
<context>
    <name>PathTexts</name>
    <message>
        <source>Not a file: &quot;%1&quot;</source>
        <translation>Not a file: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Refused: a path longer than %1 bytes, the longest there can be</source>
        <translation>Refused: a path longer than %1 bytes, the longest there can be</translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <source>Tunewell Preferences</source>
        <translation>Tunewell Preferences</translation>
    </message>
    <message>
        <source>Any player</source>
        <translation>Any player</translation>
    </message>
    <message>
        <source>Media &amp;player:</source>
        <translation>Media &amp;player:</translation>
    </message>
    <message>
        <source>&amp;Status page host:</source>
        <translation>&amp;Status page host:</translation>
    </message>
    <message>
        <source>&amp;Home page host:</source>
        <translation>&amp;Home page host:</translation>
    </message>
    <message>
        <source>&amp;Donation host:</source>
        <translation>&amp;Donation host:</translation>
    </message>
    <message>
        <source>Donation &amp;button:</source>
        <translation>Donation &amp;button:</translation>
    </message>
    <message>
        <source>Media Rage editor:</source>
        <translation>Media Rage editor:</translation>
    </message>
    <message>
        <source>The Tagger editor:</source>
        <translation>The Tagger editor:</translation>
    </message>
    <message>
        <source>ID3X editor:</source>
        <translation>ID3X editor:</translation>
    </message>
    <message>
        <source>a desktop entry, e.g. org.kde.kid3.desktop</source>
        <translation>a desktop entry, e.g. org.kde.kid3.desktop</translation>
    </message>
    <message>
        <source>An empty host or button turns off the action that needs it.</source>
        <translation>An empty host or button turns off the action that needs it.</translation>
    </message>
</context>
<context>
    <name>SoundTexts</name>
    <message>
        <source>Looks genuine</source>
        <translation>Looks genuine</translation>
    </message>
    <message>
        <source>Probably made from a lossy file: nothing above %1 kHz</source>
        <translation>Probably made from a lossy file: nothing above %1 kHz</translation>
    </message>
    <message>
        <source>Probably made from a lossy file</source>
        <translation>Probably made from a lossy file</translation>
    </message>
    <message>
        <source>Upsampled from %1 kHz</source>
        <translation>Upsampled from %1 kHz</translation>
    </message>
    <message>
        <source>Upsampled from a lower rate</source>
        <translation>Upsampled from a lower rate</translation>
    </message>
    <message>
        <source>%1-bit audio in a %2-bit file</source>
        <translation>%1-bit audio in a %2-bit file</translation>
    </message>
    <message>
        <source>Fewer bits than the file stores</source>
        <translation>Fewer bits than the file stores</translation>
    </message>
    <message>
        <source>Lossy file: nothing above %1 kHz</source>
        <translation>Lossy file: nothing above %1 kHz</translation>
    </message>
    <message>
        <source>Lossy file</source>
        <translation>Lossy file</translation>
    </message>
    <message>
        <source>%1 LUFS</source>
        <translation>%1 LUFS</translation>
    </message>
    <message>
        <source>peak %1 dBTP</source>
        <translation>peak %1 dBTP</translation>
    </message>
    <message>
        <source>DR %1</source>
        <translation>DR %1</translation>
    </message>
    <message>
        <source>Silence</source>
        <translation>Silence</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>Decoding took too long and was stopped</source>
        <translation>Decoding took too long and was stopped</translation>
    </message>
    <message>
        <source>Not enough memory to decode the file</source>
        <translation>Not enough memory to decode the file</translation>
    </message>
    <message>
        <source>Cannot decode the file</source>
        <translation>Cannot decode the file</translation>
    </message>
    <message>
        <source>Cannot decode: %1</source>
        <translation>Cannot decode: %1</translation>
    </message>
</context>
<context>
    <name>SpectrumPane</name>
    <message>
        <source>Save the Spectrum</source>
        <translation>Save the Spectrum</translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>Saved %1</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>Cannot save %1: %2</translation>
    </message>
    <message>
        <source>Cannot save %1: no thread to write it on</source>
        <translation>Cannot save %1: no thread to write it on</translation>
    </message>
</context>
<context>
    <name>SpectrumView</name>
    <message>
        <source>&amp;Copy Image</source>
        <translation>&amp;Copy Image</translation>
    </message>
    <message>
        <source>&amp;Save Image…</source>
        <translation>&amp;Save Image…</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>No such file: %1</source>
        <translation>No such file: %1</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a file</source>
        <translation>%1 is not a file</translation>
    </message>
    <message>
        <source>Tunewell does not read this type of file: %1</source>
        <translation>Tunewell does not read this type of file: %1</translation>
    </message>
    <message>
        <source>Cannot read %1: its data is damaged or not of the type its name says</source>
        <translation>Cannot read %1: its data is damaged or not of the type its name says</translation>
    </message>
    <message>
        <source>%1 was moved or deleted</source>
        <translation>%1 was moved or deleted</translation>
    </message>
    <message>
        <source>Waiting for %1&apos;s disk…</source>
        <translation>Waiting for %1&apos;s disk…</translation>
    </message>
    <message>
        <source>%1 is incomplete or still being written</source>
        <translation>%1 is incomplete or still being written</translation>
    </message>
</context>
<context>
    <name>ViewBinding</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>none</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Lyrics — %1</source>
        <translation>Lyrics — %1</translation>
    </message>
</context>
</TS>
