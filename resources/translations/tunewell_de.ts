<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AppController</name>
    <message>
        <source>Not following</source>
        <translation>Folgt nichts</translation>
    </message>
    <message>
        <source>Open an Audio File</source>
        <translation>Audiodatei öffnen</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>A file named “%1” already exists</source>
        <translation>Eine Datei namens „%1“ gibt es bereits</translation>
    </message>
    <message>
        <source>%1 is a folder: copy one file to show it</source>
        <translation>%1 ist ein Ordner: kopieren Sie eine Datei, um sie zu zeigen</translation>
    </message>
    <message>
        <source>The file is already named “%1”: nothing needs renaming</source>
        <translation>Die Datei heißt bereits „%1“: Umbenennen ist nicht nötig</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>The file is on a read-only volume</source>
        <translation>Die Datei liegt auf einem schreibgeschützten Datenträger</translation>
    </message>
    <message>
        <source>The file was moved or deleted</source>
        <translation>Die Datei wurde verschoben oder gelöscht</translation>
    </message>
    <message>
        <source>“%1” cannot be a file name</source>
        <translation>„%1“ kann kein Dateiname sein</translation>
    </message>
    <message>
        <source>The file could not be renamed (error %1)</source>
        <translation>Die Datei konnte nicht umbenannt werden (Fehler %1)</translation>
    </message>
    <message>
        <source>&lt;p&gt;This help is also &lt;a href=&quot;%1&quot;&gt;online&lt;/a&gt;.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Diese Hilfe gibt es auch &lt;a href=&quot;%1&quot;&gt;online&lt;/a&gt;.&lt;/p&gt;</translation>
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
        <translation>Andere Anwendung …</translation>
    </message>
    <message>
        <source>The application could not be started</source>
        <translation>Die Anwendung konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>%1 (not installed: %2)</source>
        <translation>%1 (nicht installiert: %2)</translation>
    </message>
    <message>
        <source>Opens the file in %1</source>
        <translation>Öffnet die Datei in %1</translation>
    </message>
    <message>
        <source>No web browser is set up to open %1</source>
        <translation>Kein Webbrowser ist eingerichtet, um %1 zu öffnen</translation>
    </message>
    <message>
        <source>No application on this system opens %1: links</source>
        <translation>Kein Programm auf diesem System öffnet %1:-Links</translation>
    </message>
    <message>
        <source>%1 could not be opened</source>
        <translation>%1 konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>the file was moved or deleted</source>
        <translation>die Datei wurde verschoben oder gelöscht</translation>
    </message>
    <message>
        <source>Open With</source>
        <translation>Öffnen mit</translation>
    </message>
    <message>
        <source>&amp;Applications that open %1:</source>
        <translation>&amp;Anwendungen, die %1 öffnen:</translation>
    </message>
    <message>
        <source>Fill in the setting %1 in the preferences to use this</source>
        <translation>Tragen Sie die Einstellung %1 in den Einstellungen ein, um dies zu nutzen</translation>
    </message>
    <message>
        <source>No application on this system opens nimbara: links, so these searches go nowhere</source>
        <translation>Keine Anwendung auf diesem System öffnet nimbara:-Links, daher führen diese Suchen ins Leere</translation>
    </message>
    <message>
        <source>Find songs that share a tag, in %1</source>
        <translation>Lieder mit gleichem Tag in %1 finden</translation>
    </message>
    <message>
        <source>Audio files (%1)</source>
        <translation>Audiodateien (%1)</translation>
    </message>
    <message>
        <source>Rename to:   %1</source>
        <translation>Umbenennen in:   %1</translation>
    </message>
    <message>
        <source>Find all songs &quot;%1&quot; in Nimbara</source>
        <translation>Alle Lieder „%1“ in Nimbara finden</translation>
    </message>
    <message>
        <source>Find all songs of album &quot;%1&quot; in Nimbara</source>
        <translation>Alle Lieder des Albums „%1“ in Nimbara finden</translation>
    </message>
    <message>
        <source>Find all songs of artist &quot;%1&quot; in Nimbara</source>
        <translation>Alle Lieder von „%1“ in Nimbara finden</translation>
    </message>
    <message>
        <source>Find all songs of %1 in Nimbara</source>
        <translation>Alle Lieder aus %1 in Nimbara finden</translation>
    </message>
    <message>
        <source>Find all songs of genre &quot;%1&quot; in Nimbara</source>
        <translation>Alle Lieder des Genres „%1“ in Nimbara finden</translation>
    </message>
    <message>
        <source>Find all songs of composer &quot;%1&quot; in Nimbara</source>
        <translation>Alle Lieder des Komponisten „%1“ in Nimbara finden</translation>
    </message>
    <message>
        <source>The application Media Rage could not be found and launched.</source>
        <translation>Die Anwendung Media Rage konnte nicht gefunden und gestartet werden.</translation>
    </message>
    <message>
        <source>The application The Tagger could not be found and launched.</source>
        <translation>Die Anwendung The Tagger konnte nicht gefunden und gestartet werden.</translation>
    </message>
    <message>
        <source>The application ID3X could not be found and launched.</source>
        <translation>Die Anwendung ID3X konnte nicht gefunden und gestartet werden.</translation>
    </message>
    <message>
        <source>Chapters</source>
        <translation>Kapitel</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>All Tags</source>
        <translation>Alle Tags</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
</context>
<context>
    <name>CopiedFilesSource</name>
    <message>
        <source>Following: clipboard</source>
        <translation>Folgt: Zwischenablage</translation>
    </message>
    <message>
        <source> (this desktop shows copied files only while this window has focus)</source>
        <translation> (diese Arbeitsumgebung zeigt kopierte Dateien nur, solange dieses Fenster den Fokus hat)</translation>
    </message>
    <message numerus="yes">
        <source>%n items copied: copy one file to show it</source>
        <translation>
            <numerusform>%n Objekt kopiert: kopieren Sie genau eine Datei, um sie zu zeigen</numerusform>
            <numerusform>%n Objekte kopiert: kopieren Sie eine Datei, um sie zu zeigen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CoverStepper</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>(only the cover is shown)</source>
        <translation>(nur das Cover wird gezeigt)</translation>
    </message>
</context>
<context>
    <name>DesktopApps</name>
    <message>
        <source>it is not installed</source>
        <translation>ist nicht installiert</translation>
    </message>
</context>
<context>
    <name>ElidedLabel</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
</context>
<context>
    <name>FollowedSources</name>
    <message>
        <source>Copied files</source>
        <translation>Kopierte Dateien</translation>
    </message>
    <message>
        <source>The file you copied in the file manager (Ctrl+C on one file)</source>
        <translation>Die Datei, die Sie im Dateimanager kopiert haben (Strg+C auf einer Datei)</translation>
    </message>
    <message>
        <source>Player: current track</source>
        <translation>Medienspieler: aktueller Titel</translation>
    </message>
    <message>
        <source>The track the media player plays</source>
        <translation>Der Titel, den der Medienspieler abspielt</translation>
    </message>
    <message>
        <source>Player: selected track</source>
        <translation>Medienspieler: ausgewählter Titel</translation>
    </message>
    <message>
        <source>Media players do not share their selection, so this follows the current track too</source>
        <translation>Medienspieler geben ihre Auswahl nicht weiter, daher folgt dies ebenfalls dem aktuellen Titel</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Tunewell Help</source>
        <translation>Tunewell-Hilfe</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
</context>
<context>
    <name>ItemTableWindow</name>
    <message>
        <source>Type to filter</source>
        <translation>Zum Filtern tippen</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>%1 of %2 shown</source>
        <translation>%1 von %2 angezeigt</translation>
    </message>
</context>
<context>
    <name>LyricsWindow</name>
    <message>
        <source>Lyrics</source>
        <translation>Liedtext</translation>
    </message>
    <message>
        <source>No lyrics</source>
        <translation>Kein Liedtext</translation>
    </message>
    <message>
        <source>Synced lyrics</source>
        <translation>Synchronisierter Liedtext</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Zeile</translation>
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
        <translation>F&amp;olgen</translation>
    </message>
    <message>
        <source>Show the file that the chosen source names, as it changes</source>
        <translation>Zeigt die Datei, die die gewählte Quelle nennt, sobald sie wechselt</translation>
    </message>
    <message>
        <source>Source to follow</source>
        <translation>Quelle, der gefolgt wird</translation>
    </message>
    <message>
        <source>Cover or file icon</source>
        <translation>Titelbild oder Dateisymbol</translation>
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
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Bit rate:</source>
        <translation>Bitrate:</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>Bitrate</translation>
    </message>
    <message>
        <source>Channels:</source>
        <translation>Kanäle:</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Tag:</source>
        <translation>Tag-Version:</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Tag-Version</translation>
    </message>
    <message>
        <source>Title:</source>
        <translation>Titel:</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Artist:</source>
        <translation>Interpret:</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Interpret</translation>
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
        <translation>Jahr:</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Track:</source>
        <translation>Titelnummer:</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Titelnummer</translation>
    </message>
    <message>
        <source>Composer:</source>
        <translation>Komponist:</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Komponist</translation>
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
        <translation>Kodiert mit:</translation>
    </message>
    <message>
        <source>Encoder</source>
        <translation>Kodiert mit</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>Cover:</source>
        <translation>Titelbild:</translation>
    </message>
    <message>
        <source>Cover</source>
        <translation>Titelbild</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>&amp;Umbenennen</translation>
    </message>
    <message>
        <source>Rename the file from its tags</source>
        <translation>Die Datei nach ihren Tags umbenennen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Find in &amp;Nimbara</source>
        <translation>In &amp;Nimbara suchen</translation>
    </message>
    <message>
        <source>Find songs that share a tag, in Nimbara</source>
        <translation>Lieder mit gleichem Tag in Nimbara finden</translation>
    </message>
    <message>
        <source>Find in Nimbara</source>
        <translation>In Nimbara suchen</translation>
    </message>
    <message>
        <source>Edit &amp;tags</source>
        <translation>&amp;Tags bearbeiten</translation>
    </message>
    <message>
        <source>Open the file in a tag editor</source>
        <translation>Die Datei in einem Tag-Editor öffnen</translation>
    </message>
    <message>
        <source>Edit tags</source>
        <translation>Tags bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Lyrics</source>
        <translation>&amp;Liedtext</translation>
    </message>
    <message>
        <source>Show the lyrics in a window of their own</source>
        <translation>Den Liedtext in einem eigenen Fenster zeigen</translation>
    </message>
    <message>
        <source>Lyrics</source>
        <translation>Liedtext</translation>
    </message>
    <message>
        <source>&amp;Share</source>
        <translation>Te&amp;ilen</translation>
    </message>
    <message>
        <source>Open a listening status of this song in the browser</source>
        <translation>Einen Hörstatus dieses Lieds im Browser öffnen</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Hel&amp;p</source>
        <translation>Hil&amp;fe</translation>
    </message>
    <message>
        <source>Show the help</source>
        <translation>Die Hilfe zeigen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>Ö&amp;ffnen …</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Copy &amp;All</source>
        <translation>&amp;Alles kopieren</translation>
    </message>
    <message>
        <source>Copy every field as lines of label and value</source>
        <translation>Jedes Feld als Zeile aus Bezeichnung und Wert kopieren</translation>
    </message>
    <message>
        <source>Ctrl+Shift+C</source>
        <translation>Ctrl+Shift+C</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Einstellungen …</translation>
    </message>
    <message>
        <source>Tunewell &amp;Help</source>
        <translation>Tunewell-&amp;Hilfe</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>&amp;Donate…</source>
        <translation>Spen&amp;den …</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Reload</source>
        <translation>&amp;Neu laden</translation>
    </message>
    <message>
        <source>Read the file shown again from disk</source>
        <translation>Die gezeigte Datei erneut von der Festplatte lesen</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Album artist:</source>
        <translation>Albuminterpret:</translation>
    </message>
    <message>
        <source>Album artist</source>
        <translation>Albuminterpret</translation>
    </message>
    <message>
        <source>Disc:</source>
        <translation>CD:</translation>
    </message>
    <message>
        <source>Disc</source>
        <translation>CD</translation>
    </message>
    <message>
        <source>Tunewell Home &amp;Page</source>
        <translation>Tunewell-&amp;Startseite</translation>
    </message>
    <message>
        <source>&amp;Chapters…</source>
        <translation>&amp;Kapitel …</translation>
    </message>
    <message>
        <source>List the file&apos;s chapters</source>
        <translation>Die Kapitel der Datei auflisten</translation>
    </message>
    <message>
        <source>Chapters</source>
        <translation>Kapitel</translation>
    </message>
    <message>
        <source>All ta&amp;gs…</source>
        <translation>Alle Ta&amp;gs …</translation>
    </message>
    <message>
        <source>List every tag item as the file stores it</source>
        <translation>Jeden Tag-Eintrag so auflisten, wie die Datei ihn speichert</translation>
    </message>
    <message>
        <source>All tags</source>
        <translation>Alle Tags</translation>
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
        <translation>Bewertung:</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>Bewertung</translation>
    </message>
    <message>
        <source>Play count:</source>
        <translation>Wiedergaben:</translation>
    </message>
    <message>
        <source>Play count</source>
        <translation>Wiedergaben</translation>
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
        <translation>Plattenlabel:</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Plattenlabel</translation>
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
        <translation>Verlustfrei-Prüfung:</translation>
    </message>
    <message>
        <source>Lossless check</source>
        <translation>Verlustfrei-Prüfung</translation>
    </message>
    <message>
        <source>Loudness:</source>
        <translation>Lautheit:</translation>
    </message>
    <message>
        <source>Loudness</source>
        <translation>Lautheit</translation>
    </message>
    <message>
        <source>Spectr&amp;um</source>
        <translation>Spektru&amp;m</translation>
    </message>
    <message>
        <source>Decode the file to show its spectrum, whether it looks lossless, and its loudness</source>
        <translation>Die Datei decodieren, um ihr Spektrum zu zeigen, ob sie verlustfrei wirkt, und ihre Lautheit</translation>
    </message>
    <message>
        <source>Spectrum progress</source>
        <translation>Fortschritt des Spektrums</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>Spektrum</translation>
    </message>
    <message>
        <source>Time across, frequency up; right-click to copy or save it</source>
        <translation>Zeit nach rechts, Frequenz nach oben; Rechtsklick zum Kopieren oder Speichern</translation>
    </message>
    <message>
        <source>&amp;Spectrum</source>
        <translation>&amp;Spektrum</translation>
    </message>
    <message>
        <source>Show the spectrum, the lossless check and the loudness</source>
        <translation>Das Spektrum, die Verlustfrei-Prüfung und die Lautheit zeigen</translation>
    </message>
    <message>
        <source>The picture before (Left on the picture)</source>
        <translation>Das Bild davor (Links auf dem Bild)</translation>
    </message>
    <message>
        <source>Picture before</source>
        <translation>Bild davor</translation>
    </message>
    <message>
        <source>The next picture (Right on the picture)</source>
        <translation>Das nächste Bild (Rechts auf dem Bild)</translation>
    </message>
    <message>
        <source>Next picture</source>
        <translation>Nächstes Bild</translation>
    </message>
</context>
<context>
    <name>MediaPlayerSource</name>
    <message>
        <source>%1 is stopped</source>
        <translation>%1 ist angehalten</translation>
    </message>
    <message>
        <source>%1 plays a stream, not a file</source>
        <translation>%1 spielt einen Stream, keine Datei</translation>
    </message>
    <message>
        <source>%1 plays something that is not a file</source>
        <translation>%1 spielt etwas, das keine Datei ist</translation>
    </message>
    <message>
        <source>%1 plays a file whose path is longer than %2 bytes, the longest there can be</source>
        <translation>%1 spielt eine Datei, deren Pfad länger als %2 Bytes ist, die größte mögliche Länge</translation>
    </message>
    <message>
        <source>%1 names no file for its track</source>
        <translation>%1 nennt keine Datei für seinen Titel</translation>
    </message>
    <message>
        <source>No player found</source>
        <translation>Kein Medienspieler gefunden</translation>
    </message>
    <message>
        <source>Following: %1 (player)</source>
        <translation>Folgt: %1 (Medienspieler)</translation>
    </message>
    <message>
        <source>%1 does not answer</source>
        <translation>%1 antwortet nicht</translation>
    </message>
</context>
<context>
    <name>PathTexts</name>
    <message>
        <source>Not a file: &quot;%1&quot;</source>
        <translation>Keine Datei: „%1“</translation>
    </message>
    <message>
        <source>Refused: a path longer than %1 bytes, the longest there can be</source>
        <translation>Abgelehnt: ein Pfad, länger als %1 Bytes, die größte mögliche Länge</translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <source>Tunewell Preferences</source>
        <translation>Tunewell-Einstellungen</translation>
    </message>
    <message>
        <source>Any player</source>
        <translation>Beliebiger Medienspieler</translation>
    </message>
    <message>
        <source>Media &amp;player:</source>
        <translation>&amp;Medienspieler:</translation>
    </message>
    <message>
        <source>&amp;Status page host:</source>
        <translation>Host der &amp;Statusseite:</translation>
    </message>
    <message>
        <source>&amp;Home page host:</source>
        <translation>Host der S&amp;tartseite:</translation>
    </message>
    <message>
        <source>&amp;Donation host:</source>
        <translation>Host für Spen&amp;den:</translation>
    </message>
    <message>
        <source>Donation &amp;button:</source>
        <translation>Spenden-&amp;Button:</translation>
    </message>
    <message>
        <source>Media Rage editor:</source>
        <translation>Editor für Media Rage:</translation>
    </message>
    <message>
        <source>The Tagger editor:</source>
        <translation>Editor für The Tagger:</translation>
    </message>
    <message>
        <source>ID3X editor:</source>
        <translation>Editor für ID3X:</translation>
    </message>
    <message>
        <source>a desktop entry, e.g. org.kde.kid3.desktop</source>
        <translation>ein Desktop-Eintrag, z. B. org.kde.kid3.desktop</translation>
    </message>
    <message>
        <source>An empty host or button turns off the action that needs it.</source>
        <translation>Ein leerer Host oder Button schaltet die Aktion ab, die ihn braucht.</translation>
    </message>
</context>
<context>
    <name>SoundTexts</name>
    <message>
        <source>Looks genuine</source>
        <translation>Wirkt echt</translation>
    </message>
    <message>
        <source>Probably made from a lossy file: nothing above %1 kHz</source>
        <translation>Vermutlich aus einer verlustbehafteten Datei: nichts über %1 kHz</translation>
    </message>
    <message>
        <source>Probably made from a lossy file</source>
        <translation>Vermutlich aus einer verlustbehafteten Datei</translation>
    </message>
    <message>
        <source>Upsampled from %1 kHz</source>
        <translation>Hochgerechnet von %1 kHz</translation>
    </message>
    <message>
        <source>Upsampled from a lower rate</source>
        <translation>Von einer niedrigeren Rate hochgerechnet</translation>
    </message>
    <message>
        <source>%1-bit audio in a %2-bit file</source>
        <translation>%1-Bit-Audio in einer %2-Bit-Datei</translation>
    </message>
    <message>
        <source>Fewer bits than the file stores</source>
        <translation>Weniger Bits, als die Datei speichert</translation>
    </message>
    <message>
        <source>Lossy file: nothing above %1 kHz</source>
        <translation>Verlustbehaftete Datei: nichts über %1 kHz</translation>
    </message>
    <message>
        <source>Lossy file</source>
        <translation>Verlustbehaftete Datei</translation>
    </message>
    <message>
        <source>%1 LUFS</source>
        <translation>%1 LUFS</translation>
    </message>
    <message>
        <source>peak %1 dBTP</source>
        <translation>Spitze %1 dBTP</translation>
    </message>
    <message>
        <source>DR %1</source>
        <translation>DR %1</translation>
    </message>
    <message>
        <source>Silence</source>
        <translation>Stille</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>Decoding took too long and was stopped</source>
        <translation>Das Decodieren dauerte zu lange und wurde abgebrochen</translation>
    </message>
    <message>
        <source>Not enough memory to decode the file</source>
        <translation>Nicht genug Speicher, um die Datei zu decodieren</translation>
    </message>
    <message>
        <source>Cannot decode the file</source>
        <translation>Die Datei lässt sich nicht decodieren</translation>
    </message>
    <message>
        <source>Cannot decode: %1</source>
        <translation>Nicht decodierbar: %1</translation>
    </message>
</context>
<context>
    <name>SpectrumPane</name>
    <message>
        <source>Save the Spectrum</source>
        <translation>Spektrum speichern</translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation>PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>%1 lässt sich nicht speichern: %2</translation>
    </message>
    <message>
        <source>Cannot save %1: no thread to write it on</source>
        <translation>%1 lässt sich nicht speichern: kein Thread zum Schreiben</translation>
    </message>
</context>
<context>
    <name>SpectrumView</name>
    <message>
        <source>&amp;Copy Image</source>
        <translation>Bild &amp;kopieren</translation>
    </message>
    <message>
        <source>&amp;Save Image…</source>
        <translation>Bild &amp;speichern …</translation>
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
        <translation>Datei nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a file</source>
        <translation>%1 ist keine Datei</translation>
    </message>
    <message>
        <source>Tunewell does not read this type of file: %1</source>
        <translation>Diese Art von Datei liest Tunewell nicht: %1</translation>
    </message>
    <message>
        <source>Cannot read %1: its data is damaged or not of the type its name says</source>
        <translation>%1 kann nicht gelesen werden: die Daten sind beschädigt oder nicht von der Art, die der Name sagt</translation>
    </message>
    <message>
        <source>%1 was moved or deleted</source>
        <translation>%1 wurde verschoben oder gelöscht</translation>
    </message>
    <message>
        <source>Waiting for %1&apos;s disk…</source>
        <translation>Warte auf den Datenträger von %1…</translation>
    </message>
    <message>
        <source>%1 is incomplete or still being written</source>
        <translation>%1 ist unvollständig oder wird noch geschrieben</translation>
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
        <translation>keine Angabe</translation>
    </message>
    <message>
        <source>Lyrics — %1</source>
        <translation>Liedtext — %1</translation>
    </message>
</context>
</TS>
