/*
 * Gives every translated interface text a compile-time home. textRows is one inline constexpr
 * array, so every translation unit that includes this header refers to the same object, and its
 * length comes from the number of rows written. Each TextRow pairs an id with five variants, and
 * text() picks the variant for a Language the same way Translations::text does, with English as
 * the fallback. substitute fills the names in braces by name, so the same name has to appear in
 * each of a row's five variants. Equal texts under different ids, such as Project.save and
 * Footer.save, are separate rows, so editing one leaves the other unchanged.
 */
#pragma once

// Every translated text of the user interface, one row per key with its five variants side by side,
// so that a missing or diverging variant shows at a glance. A name in braces marks where an argument
// goes. Keys whose text is the same in every language and needs no translation ("Korvane", "OK",
// "CSV…", "Device {instance}" and the like) are written in L10n.cpp instead.
//
// French puts a plain space before ":", ";", "?" and "!". Shortcuts are written as Linux key names
// and stay the same in every language, like the BACnet names.

#include <string_view>

#include "Localization/Language.hpp"

namespace l10n {

// The member order id, en, nl, de, fr, es is the column order of every row's aggregate
// initializer. All six members are std::string_view, so swapping two members, or two columns in
// one row, still compiles and silently gives one language another's text. A row that stops after
// fewer than six texts also compiles, and the omitted members are left empty, so the compiler does
// not catch a missing translation. The language columns follow the enumerator order of Language
// and allLanguages, but text() maps them by name, not by position.
struct TextRow {
  // The id names the area and the key, as in "Header.udpPort". Some keys contain a further dot, as
  // in "Simulation.kindName.ramp", so the part after the first dot may itself contain dots. The id
  // is never translated: text() reads only the five language members. Ids and texts are views of
  // string literals, which have static storage duration, so a view taken from a row stays valid
  // for the whole run of the program.
  std::string_view id;  // "Namespace.key"
  // Texts are kept as written, including typographic characters such as "–", "…" and "é". With a
  // UTF-8 execution character set, size() counts bytes, not characters: "Arrêté" has six
  // characters but eight bytes. A name in braces must be spelled the same in every variant,
  // because substitute matches it exactly. In "Table.priorityHelp" every variant says {p`}`; a
  // variant that wrote {P} would keep the braces as literal text. Where a variant equals the
  // English one, as in the Dutch and Spanish columns of "Device.bytes", it is still written out in
  // full rather than left empty.
  std::string_view en, nl, de, fr, es;

  // Returns the stored view without copying, so the result borrows from the row. Because the row
  // lives in a constexpr array of literals, that view never dangles. The function is constexpr and
  // reads only the members, so it can run in a constant expression: rows keep their written order,
  // so textRows[0] is "Help.windowTitle" and textRows[0].text(Language::de) is "Korvane – Hilfe"
  // at compile time. At run time it is a plain switch with no lookup, so its cost does not depend
  // on the number of rows.
  constexpr std::string_view text(Language language) const {
    // Each of the five enumerators has its own case returning its own member, with no fall-through
    // between cases. Adding a sixth language to Language therefore takes a new member in TextRow,
    // a new case here, and a new column in every row of textRows, kept in the same order as the
    // member list. Translations has the same switch and needs the same change.
    switch (language) {
      case Language::en:
        return en;
      case Language::nl:
        return nl;
      case Language::de:
        return de;
      case Language::fr:
        return fr;
      case Language::es:
        return es;
    }
    // Reached only when language holds none of the five enumerators. A cast such as
    // static_cast<Language>(7) can produce such a value, because an enum class has int as its
    // underlying type unless another is named. That value then reads the English text instead of
    // flowing off the end of a function that returns a value, which would be undefined behaviour.
    // Translations::text has the same fallback, so both kinds of text agree on what an unknown
    // language shows.
    return en;
  }
};

// clang-format off
inline constexpr TextRow textRows[] = {
  // Help window
  {"Help.windowTitle", "Korvane Help", "Korvane-help", "Korvane – Hilfe", "Aide de Korvane", "Ayuda de Korvane"},
  {"Help.menuItem", "Korvane Help", "Korvane-help", "Korvane – Hilfe", "Aide de Korvane", "Ayuda de Korvane"},
  {"Help.searchPrompt", "Search help", "Zoek in help", "Hilfe durchsuchen", "Rechercher dans l'aide", "Buscar en la ayuda"},
  {"Help.noTopics", "No topics found", "Geen onderwerpen gevonden", "Keine Themen gefunden", "Aucun sujet trouvé", "No se han encontrado temas"},
  {"Help.tip", "Tip", "Tip", "Tipp", "Astuce", "Consejo"},

  // Header bar
  {"Header.listenOn", "Listen on", "Luisteren op", "Lauschen auf", "Écouter sur", "Escuchar en"},
  {"Header.thisMacOnly", "This computer only", "Alleen deze computer", "Nur dieser Computer", "Cet ordinateur uniquement", "Solo este ordenador"},
  {"Header.allNetworks", "All networks", "Alle netwerken", "Alle Netzwerke", "Tous les réseaux", "Todas las redes"},
  {"Header.listenHelp",
   "This computer only: only programs on this computer find the simulator. All networks: other computers and controllers do too.",
   "Alleen deze computer: alleen programma's op deze computer vinden de simulator. Alle netwerken: ook andere computers en controllers.",
   "Nur dieser Computer: Nur Programme auf diesem Computer finden den Simulator. Alle Netzwerke: Auch andere Computer und Controller finden ihn.",
   "Cet ordinateur uniquement : seuls les programmes de cet ordinateur trouvent le simulateur. Tous les réseaux : les autres ordinateurs et les contrôleurs aussi.",
   "Solo este ordenador: solo los programas de este ordenador encuentran el simulador. Todas las redes: también otros ordenadores y controladores."},
  {"Header.udpPort", "UDP port", "UDP-poort", "UDP-Port", "Port UDP", "Puerto UDP"},
  {"Header.portHelp",
   "BACnet/IP uses 47808 by default, also written BAC0. Type a number or BAC0 to BACF, or pick from the menu. If the client runs on this computer, choose another port, such as BAC1.",
   "BACnet/IP gebruikt standaard 47808, ook geschreven als BAC0. Typ een getal of BAC0 tot BACF, of kies uit het menu. Draait de client op deze computer, kies dan een andere poort, zoals BAC1.",
   "BACnet/IP verwendet standardmäßig 47808, auch als BAC0 geschrieben. Geben Sie eine Zahl oder BAC0 bis BACF ein oder wählen Sie aus dem Menü. Läuft der Client auf diesem Computer, wählen Sie einen anderen Port, etwa BAC1.",
   "BACnet/IP utilise 47808 par défaut, aussi noté BAC0. Saisissez un nombre ou BAC0 à BACF, ou choisissez dans le menu. Si le client tourne sur cet ordinateur, choisissez un autre port, par exemple BAC1.",
   "BACnet/IP usa 47808 de forma predeterminada, también escrito BAC0. Escriba un número o de BAC0 a BACF, o elija uno del menú. Si el cliente se ejecuta en este ordenador, elija otro puerto, como BAC1."},
  {"Header.invalidPort", "Invalid port (1–65535 or BAC0–BACF)", "Ongeldige poort (1–65535 of BAC0–BACF)", "Ungültiger Port (1–65535 oder BAC0–BACF)", "Port non valide (1–65535 ou BAC0–BACF)", "Puerto no válido (1–65535 o BAC0–BACF)"},
  {"Header.clientsAsk", "Clients ask", "Clients vragen", "Clients fragen", "Les clients interrogent", "Los clientes consultan"},
  {"Header.copyAddress", "Copy address", "Adres kopiëren", "Adresse kopieren", "Copier l'adresse", "Copiar dirección"},
  {"Header.start", "Start", "Start", "Starten", "Démarrer", "Iniciar"},
  {"Header.stop", "Stop", "Stop", "Stoppen", "Arrêter", "Detener"},
  {"Header.startHelp", "Open the UDP port and answer clients (Ctrl+R)", "De UDP-poort openen en clients antwoorden (Ctrl+R)", "UDP-Port öffnen und Clients antworten (Ctrl+R)", "Ouvrir le port UDP et répondre aux clients (Ctrl+R)", "Abrir el puerto UDP y responder a los clientes (Ctrl+R)"},
  {"Header.stopHelp", "Close the UDP port (Ctrl+R)", "De UDP-poort sluiten (Ctrl+R)", "UDP-Port schließen (Ctrl+R)", "Fermer le port UDP (Ctrl+R)", "Cerrar el puerto UDP (Ctrl+R)"},
  {"Header.deviceButtonHelp", "Instance number, name and behaviour of the simulated device", "Instantienummer, naam en gedrag van het gesimuleerde apparaat", "Instanznummer, Name und Verhalten des simulierten Geräts", "Numéro d'instance, nom et comportement de l'appareil simulé", "Número de instancia, nombre y comportamiento del dispositivo simulado"},
  {"Header.stopToChange", "Stop the simulator to change this", "Stop de simulator om dit te wijzigen", "Stoppen Sie den Simulator, um dies zu ändern", "Arrêtez le simulateur pour modifier ce réglage", "Detenga el simulador para cambiar esto"},

  // Run state
  {"State.running", "Running", "Actief", "Läuft", "En marche", "En ejecución"},
  {"State.stopped", "Stopped", "Gestopt", "Gestoppt", "Arrêté", "Detenido"},

  // Device settings
  {"Device.title", "Device", "Apparaat", "Gerät", "Appareil", "Dispositivo"},
  {"Device.instanceNumber", "Instance number", "Instantienummer", "Instanznummer", "Numéro d'instance", "Número de instancia"},
  {"Device.instanceHelp", "The unique number of the device on the BACnet network (0 to 4194302).", "Het unieke nummer van het apparaat in het BACnet-netwerk (0 tot 4194302).", "Die eindeutige Nummer des Geräts im BACnet-Netzwerk (0 bis 4194302).", "Le numéro unique de l'appareil sur le réseau BACnet (0 à 4194302).", "El número único del dispositivo en la red BACnet (de 0 a 4194302)."},
  {"Device.name", "Name", "Naam", "Name", "Nom", "Nombre"},
  {"Device.description", "Description", "Beschrijving", "Beschreibung", "Description", "Descripción"},
  {"Device.location", "Location", "Locatie", "Standort", "Emplacement", "Ubicación"},
  {"Device.behaviour", "Behaviour", "Gedrag", "Verhalten", "Comportement", "Comportamiento"},
  {"Device.longestMessage", "Longest message", "Langste bericht", "Längste Nachricht", "Message le plus long", "Mensaje más largo"},
  {"Device.bytes", "{n} bytes", "{n} bytes", "{n} Bytes", "{n} octets", "{n} bytes"},
  {"Device.covSubscriptions", "COV subscriptions", "COV-abonnementen", "COV-Abonnements", "Abonnements COV", "Suscripciones COV"},
  {"Device.password", "Password", "Wachtwoord", "Passwort", "Mot de passe", "Contraseña"},
  {"Device.none", "None", "Geen", "Keines", "Aucun", "Ninguna"},
  {"Device.deviceManagement", "Device management", "Apparaatbeheer", "Geräteverwaltung", "Gestion de l'appareil", "Gestión del dispositivo"},
  {"Device.passwordHelp",
   "A client must send this password to switch communication off or on (DeviceCommunicationControl) or to restart the device (ReinitializeDevice). Empty: no password needed. Reading and writing values has no password in BACnet.",
   "Een client moet dit wachtwoord meesturen om de communicatie uit of aan te zetten (DeviceCommunicationControl) of het apparaat te herstarten (ReinitializeDevice). Leeg: geen wachtwoord nodig. Voor het lezen en schrijven van waarden kent BACnet geen wachtwoord.",
   "Ein Client muss dieses Passwort senden, um die Kommunikation aus- oder einzuschalten (DeviceCommunicationControl) oder das Gerät neu zu starten (ReinitializeDevice). Leer: kein Passwort nötig. Für das Lesen und Schreiben von Werten kennt BACnet kein Passwort.",
   "Un client doit envoyer ce mot de passe pour couper ou rétablir la communication (DeviceCommunicationControl) ou pour redémarrer l'appareil (ReinitializeDevice). Vide : aucun mot de passe requis. En BACnet, la lecture et l'écriture des valeurs ne demandent pas de mot de passe.",
   "Un cliente debe enviar esta contraseña para desactivar o activar la comunicación (DeviceCommunicationControl) o para reiniciar el dispositivo (ReinitializeDevice). Vacía: no se necesita contraseña. En BACnet, leer y escribir valores no requiere contraseña."},
  {"Device.behaviourHelp",
   "Small controllers send short messages and do not know every service. Lower this or switch it off to test how your client copes.",
   "Kleine controllers sturen korte berichten en kennen niet elke dienst. Verlaag dit of zet het uit om te testen hoe je client daarmee omgaat.",
   "Kleine Controller senden kurze Nachrichten und kennen nicht jeden Dienst. Verringern Sie dies oder schalten Sie es aus, um zu testen, wie Ihr Client damit umgeht.",
   "Les petits contrôleurs envoient des messages courts et ne connaissent pas tous les services. Réduisez ce réglage ou désactivez-le pour tester comment votre client s'en sort.",
   "Los controladores pequeños envían mensajes cortos y no conocen todos los servicios. Reduzca este valor o desactívelo para probar cómo se las arregla su cliente."},

  // Object table
  {"Table.type", "Type", "Type", "Typ", "Type", "Tipo"},
  {"Table.number", "No.", "Nr.", "Nr.", "N°", "N.º"},
  {"Table.name", "Name", "Naam", "Name", "Nom", "Nombre"},
  {"Table.value", "Value", "Waarde", "Wert", "Valeur", "Valor"},
  {"Table.unit", "Unit", "Eenheid", "Einheit", "Unité", "Unidad"},
  {"Table.simulation", "Simulation", "Simulatie", "Simulation", "Simulation", "Simulación"},
  {"Table.outOfService", "Out of service", "Buiten dienst", "Außer Betrieb", "Hors service", "Fuera de servicio"},
  {"Table.outOfServiceHelp",
   "Out of service, an input no longer follows the simulation and a client may write its value.",
   "Buiten dienst volgt een ingang de simulatie niet meer en mag een client de waarde schrijven.",
   "Ist ein Eingang außer Betrieb, folgt er nicht mehr der Simulation, und ein Client darf seinen Wert schreiben.",
   "Hors service, une entrée ne suit plus la simulation et un client peut écrire sa valeur.",
   "Una entrada fuera de servicio deja de seguir la simulación y un cliente puede escribir su valor."},
  {"Table.priority", "Priority", "Prioriteit", "Priorität", "Priorité", "Prioridad"},
  {"Table.priorityHelp",
   "A client commands this value at priority {p}. Click to release everything.",
   "Een client stuurt deze waarde aan met prioriteit {p}. Klik om alles vrij te geven.",
   "Ein Client kommandiert diesen Wert mit Priorität {p}. Klicken Sie, um alles freizugeben.",
   "Un client commande cette valeur à la priorité {p}. Cliquez pour tout libérer.",
   "Un cliente comanda este valor con prioridad {p}. Haga clic para liberarlo todo."},
  {"Table.description", "Description", "Beschrijving", "Beschreibung", "Description", "Descripción"},
  {"Table.object", "Object", "Object", "Objekt", "Objet", "Objeto"},
  {"Table.addHelp", "Add an object with the next free number (Ctrl+Shift+D)", "Een object toevoegen met het volgende vrije nummer (Ctrl+Shift+D)", "Objekt mit der nächsten freien Nummer hinzufügen (Ctrl+Shift+D)", "Ajouter un objet avec le prochain numéro libre (Ctrl+Shift+D)", "Añadir un objeto con el siguiente número libre (Ctrl+Shift+D)"},
  {"Table.duplicate", "Duplicate", "Dupliceren", "Duplizieren", "Dupliquer", "Duplicar"},
  {"Table.deleteObject", "Delete", "Verwijderen", "Löschen", "Supprimer", "Eliminar"},
  {"Table.csvHelp", "Save the object list as a CSV file for a spreadsheet program", "De objectlijst opslaan als CSV-bestand voor een spreadsheetprogramma", "Objektliste als CSV-Datei für ein Tabellenkalkulationsprogramm speichern", "Enregistrer la liste des objets en fichier CSV pour un tableur", "Guardar la lista de objetos como archivo CSV para un programa de hojas de cálculo"},
  {"Table.duplicateObjects", "Duplicate objects", "Dubbele objecten", "Doppelte Objekte", "Objets en double", "Objetos duplicados"},
  {"Table.duplicateObjectsHelp",
   "Two objects have the same type and number. A client only sees the first.",
   "Twee objecten hebben hetzelfde type en nummer. Een client ziet alleen het eerste.",
   "Zwei Objekte haben denselben Typ und dieselbe Nummer. Ein Client sieht nur das erste.",
   "Deux objets ont le même type et le même numéro. Un client ne voit que le premier.",
   "Dos objetos tienen el mismo tipo y número. Un cliente solo ve el primero."},
  {"Table.valueHelp", "Type a value and press Return", "Typ een waarde en druk op Enter", "Geben Sie einen Wert ein und drücken Sie die Eingabetaste", "Saisissez une valeur et appuyez sur Entrée", "Escriba un valor y pulse Intro"},
  {"Table.simulatedValueHelp", "The simulation sets this value", "De simulatie bepaalt deze waarde", "Die Simulation setzt diesen Wert", "La simulation fixe cette valeur", "La simulación establece este valor"},
  {"Table.invalidNumber", "Not a valid number", "Geen geldig getal", "Keine gültige Zahl", "Nombre non valide", "Número no válido"},
  {"Table.states", "{n} states", "{n} toestanden", "{n} Zustände", "{n} états", "{n} estados"},
  {"Table.stateNames", "Names of the states", "Namen van de toestanden", "Namen der Zustände", "Noms des états", "Nombres de los estados"},
  {"Table.stateNamesHelp",
   "One name per line; the first line is state 1. At least two.",
   "Eén naam per regel; de eerste regel is toestand 1. Minstens twee.",
   "Ein Name pro Zeile; die erste Zeile ist Zustand 1. Mindestens zwei.",
   "Un nom par ligne ; la première ligne est l'état 1. Au moins deux.",
   "Un nombre por línea; la primera línea es el estado 1. Al menos dos."},
  {"Table.empty", "No objects yet", "Nog geen objecten", "Noch keine Objekte", "Aucun objet pour l'instant", "Todavía no hay objetos"},
  {"Table.emptyHelp",
   "Add objects, or load the example: an air handling unit with temperatures, valves and a pump.",
   "Voeg objecten toe of laad het voorbeeld: een luchtbehandelingskast met temperaturen, kleppen en een pomp.",
   "Fügen Sie Objekte hinzu oder laden Sie das Beispiel: ein Lüftungsgerät mit Temperaturen, Ventilen und einer Pumpe.",
   "Ajoutez des objets ou chargez l'exemple : une centrale de traitement d'air avec des températures, des vannes et une pompe.",
   "Añada objetos o cargue el ejemplo: una unidad de tratamiento de aire con temperaturas, válvulas y una bomba."},
  {"Table.loadExample", "Load Example", "Voorbeeld laden", "Beispiel laden", "Charger l'exemple", "Cargar ejemplo"},

  // Project commands and the replace-list alert
  {"Project.title", "Project", "Project", "Projekt", "Projet", "Proyecto"},
  {"Project.help", "Save the device and its objects, or open another project", "Het apparaat en zijn objecten opslaan of een ander project openen", "Gerät und seine Objekte speichern oder ein anderes Projekt öffnen", "Enregistrer l'appareil et ses objets, ou ouvrir un autre projet", "Guardar el dispositivo y sus objetos, o abrir otro proyecto"},
  {"Project.newProject", "New Project", "Nieuw project", "Neues Projekt", "Nouveau projet", "Nuevo proyecto"},
  {"Project.open", "Open Project…", "Project openen…", "Projekt öffnen …", "Ouvrir un projet…", "Abrir proyecto…"},
  {"Project.saveAs", "Save Project As…", "Project opslaan als…", "Projekt speichern unter …", "Enregistrer le projet sous…", "Guardar proyecto como…"},
  {"Project.replaceTitle", "Save the current object list?", "De huidige objectlijst opslaan?", "Aktuelle Objektliste speichern?", "Enregistrer la liste d'objets actuelle ?", "¿Guardar la lista de objetos actual?"},
  {"Project.replaceMessage",
   "The list will be replaced. Save it first if you want to use it again later.",
   "De lijst wordt vervangen. Sla hem eerst op als je hem later weer wilt gebruiken.",
   "Die Liste wird ersetzt. Speichern Sie sie zuerst, wenn Sie sie später wieder verwenden möchten.",
   "La liste va être remplacée. Enregistrez-la d'abord si vous voulez la réutiliser plus tard.",
   "La lista se sustituirá. Guárdela antes si quiere volver a usarla más adelante."},
  {"Project.save", "Save…", "Opslaan…", "Speichern …", "Enregistrer…", "Guardar…"},
  {"Project.dontSave", "Don't Save", "Niet opslaan", "Nicht speichern", "Ne pas enregistrer", "No guardar"},
  {"Project.cancel", "Cancel", "Annuleren", "Abbrechen", "Annuler", "Cancelar"},
  {"Project.notAProject", "{file} is not a Korvane project.", "{file} is geen Korvane-project.", "{file} ist kein Korvane-Projekt.", "{file} n'est pas un projet Korvane.", "{file} no es un proyecto de Korvane."},

  // Notices above the table
  {"Notice.dismiss", "Dismiss", "Sluiten", "Ausblenden", "Ignorer", "Descartar"},
  {"Notice.allNetworksWarning",
   "The simulator can be reached from the whole network. Reading and writing have no password in BACnet/IP: anyone on the network can read and write the values.",
   "De simulator is bereikbaar vanaf het hele netwerk. Lezen en schrijven hebben in BACnet/IP geen wachtwoord: iedereen in het netwerk kan de waarden lezen en schrijven.",
   "Der Simulator ist im ganzen Netzwerk erreichbar. Lesen und Schreiben haben in BACnet/IP kein Passwort: Jeder im Netzwerk kann die Werte lesen und schreiben.",
   "Le simulateur est joignable depuis tout le réseau. En BACnet/IP, la lecture et l'écriture n'ont pas de mot de passe : n'importe qui sur le réseau peut lire et écrire les valeurs.",
   "El simulador es accesible desde toda la red. En BACnet/IP, leer y escribir no requiere contraseña: cualquiera en la red puede leer y escribir los valores."},
  {"Notice.portUnavailable",
   "UDP port {port} cannot be opened: {reason}. Is another program using the port?",
   "UDP-poort {port} kan niet worden geopend: {reason}. Gebruikt een ander programma de poort?",
   "UDP-Port {port} kann nicht geöffnet werden: {reason}. Verwendet ein anderes Programm den Port?",
   "Impossible d'ouvrir le port UDP {port} : {reason}. Un autre programme utilise-t-il le port ?",
   "No se puede abrir el puerto UDP {port}: {reason}. ¿Lo usa otro programa?"},
  {"Notice.communicationDisabled",
   "A client disabled communication: the device no longer answers anything.",
   "Een client heeft de communicatie uitgeschakeld: het apparaat beantwoordt niets meer.",
   "Ein Client hat die Kommunikation deaktiviert: Das Gerät antwortet auf nichts mehr.",
   "Un client a désactivé la communication : l'appareil ne répond plus à rien.",
   "Un cliente ha desactivado la comunicación: el dispositivo ya no responde a nada."},
  {"Notice.initiationDisabled",
   "A client disabled initiation: the device still answers, but reports no changes.",
   "Een client heeft het initiëren uitgeschakeld: het apparaat antwoordt nog wel, maar meldt geen wijzigingen.",
   "Ein Client hat das Initiieren deaktiviert: Das Gerät antwortet noch, meldet aber keine Änderungen.",
   "Un client a désactivé l'initiation : l'appareil répond encore, mais ne signale aucun changement.",
   "Un cliente ha desactivado la iniciación: el dispositivo sigue respondiendo, pero no notifica cambios."},
  {"Notice.enable", "Enable", "Inschakelen", "Aktivieren", "Activer", "Activar"},
  {"Notice.notStarted",
   "Click Start (Ctrl+R) to put the device on the network.",
   "Klik op Start (Ctrl+R) om het apparaat op het netwerk te zetten.",
   "Klicken Sie auf Starten (Ctrl+R), um das Gerät ins Netzwerk zu bringen.",
   "Cliquez sur Démarrer (Ctrl+R) pour mettre l'appareil sur le réseau.",
   "Haga clic en Iniciar (Ctrl+R) para poner el dispositivo en la red."},

  // System lines of the communication log ("Device" stays English in every language)
  {"Log.started", "Device {instance} started on {address}", "Device {instance} gestart op {address}", "Device {instance} gestartet auf {address}", "Device {instance} démarré sur {address}", "Device {instance} iniciado en {address}"},
  {"Log.stopped", "Stopped", "Gestopt", "Gestoppt", "Arrêté", "Detenido"},
  {"Log.framesLeftOut",
   "{count} frames arrived faster than the log could show them and are counted but not listed",
   "{count} frames kwamen sneller binnen dan het logboek ze kon tonen; ze zijn geteld maar niet vermeld",
   "{count} Frames kamen schneller an, als das Protokoll sie zeigen konnte; sie sind gezählt, aber nicht aufgeführt",
   "{count} trames sont arrivées plus vite que le journal ne pouvait les afficher ; elles sont comptées mais pas listées",
   "{count} tramas llegaron más rápido de lo que el registro podía mostrarlas; se cuentan pero no se listan"},
  {"Log.communication", "Communication: {state}", "Communicatie: {state}", "Kommunikation: {state}", "Communication : {state}", "Comunicación: {state}"},
  {"Log.restart",
   "Restart ({kind}) by {who}: priorities and subscriptions cleared",
   "Herstart ({kind}) door {who}: prioriteiten en abonnementen gewist",
   "Neustart ({kind}) durch {who}: Prioritäten und Abonnements gelöscht",
   "Redémarrage ({kind}) par {who} : priorités et abonnements effacés",
   "Reinicio ({kind}) por {who}: prioridades y suscripciones borradas"},

  // Simulation editor
  {"Simulation.kind", "Kind", "Soort", "Art", "Type", "Tipo"},
  {"Simulation.minimum", "Minimum", "Minimum", "Minimum", "Minimum", "Mínimo"},
  {"Simulation.maximum", "Maximum", "Maximum", "Maximum", "Maximum", "Máximo"},
  {"Simulation.period", "Period (s)", "Periode (s)", "Periode (s)", "Période (s)", "Periodo (s)"},
  {"Simulation.help", "Let the value change by itself", "De waarde vanzelf laten veranderen", "Den Wert von selbst ändern lassen", "Laisser la valeur changer d'elle-même", "Dejar que el valor cambie por sí solo"},
  {"Simulation.kindName.none", "None", "Geen", "Keine", "Aucune", "Ninguna"},
  {"Simulation.kindName.counter", "Counter", "Teller", "Zähler", "Compteur", "Contador"},
  {"Simulation.kindName.ramp", "Ramp", "Zaagtand", "Rampe", "Rampe", "Rampa"},
  {"Simulation.kindName.sine", "Sine", "Sinus", "Sinus", "Sinus", "Seno"},
  {"Simulation.kindName.random", "Random", "Willekeurig", "Zufall", "Aléatoire", "Aleatorio"},
  {"Simulation.kindName.toggle", "Toggle", "Wisselen", "Wechseln", "Bascule", "Alternar"},
  {"Simulation.kindHelp.counter",
   "Counts up by 1 every period, from minimum to maximum, then starts again.",
   "Telt elke periode 1 op, van minimum tot maximum, en begint dan opnieuw.",
   "Zählt in jeder Periode um 1 hoch, vom Minimum bis zum Maximum, und beginnt dann von vorn.",
   "Compte de 1 en 1 à chaque période, du minimum au maximum, puis recommence.",
   "Cuenta de 1 en 1 en cada periodo, del mínimo al máximo, y vuelve a empezar."},
  {"Simulation.kindHelp.ramp",
   "Rises evenly from minimum to maximum over one period.",
   "Stijgt in één periode gelijkmatig van minimum tot maximum.",
   "Steigt innerhalb einer Periode gleichmäßig vom Minimum zum Maximum.",
   "Monte régulièrement du minimum au maximum en une période.",
   "Sube de forma uniforme del mínimo al máximo en un periodo."},
  {"Simulation.kindHelp.sine",
   "Waves between minimum and maximum; one wave per period.",
   "Golft tussen minimum en maximum; één golf per periode.",
   "Schwingt zwischen Minimum und Maximum; eine Schwingung pro Periode.",
   "Ondule entre le minimum et le maximum ; une onde par période.",
   "Oscila entre el mínimo y el máximo; una onda por periodo."},
  {"Simulation.kindHelp.random",
   "A new random value between minimum and maximum every period.",
   "Elke periode een nieuwe willekeurige waarde tussen minimum en maximum.",
   "In jeder Periode ein neuer Zufallswert zwischen Minimum und Maximum.",
   "Une nouvelle valeur aléatoire entre le minimum et le maximum à chaque période.",
   "Un nuevo valor aleatorio entre el mínimo y el máximo en cada periodo."},
  {"Simulation.kindHelp.toggle",
   "Switches between minimum and maximum every period (for a binary object: off and on).",
   "Wisselt elke periode tussen minimum en maximum (bij een binair object: uit en aan).",
   "Wechselt in jeder Periode zwischen Minimum und Maximum (bei einem binären Objekt: aus und ein).",
   "Alterne entre le minimum et le maximum à chaque période (pour un objet binaire : arrêt et marche).",
   "Alterna entre el mínimo y el máximo en cada periodo (en un objeto binario: apagado y encendido)."},

  // Log panel
  {"Footer.logOptions", "Log options", "Logopties", "Protokolloptionen", "Options du journal", "Opciones del registro"},
  {"Footer.optionsHelp", "Timestamps, raw messages and autoscroll", "Tijdstempels, ruwe berichten en automatisch scrollen", "Zeitstempel, rohe Nachrichten und automatisches Scrollen", "Horodatage, messages bruts et défilement automatique", "Marcas de tiempo, mensajes sin procesar y desplazamiento automático"},
  {"Footer.autoscroll", "Autoscroll", "Automatisch scrollen", "Automatisch scrollen", "Défilement automatique", "Desplazamiento automático"},
  {"Footer.timestamps", "Timestamps", "Tijdstempels", "Zeitstempel", "Horodatage", "Marcas de tiempo"},
  {"Footer.showRaw", "Show raw messages", "Ruwe berichten tonen", "Rohe Nachrichten anzeigen", "Afficher les messages bruts", "Mostrar mensajes sin procesar"},
  {"Footer.showRawHelp",
   "Show the bytes of each message as they travel over the network.",
   "De bytes van elk bericht tonen zoals ze over het netwerk gaan.",
   "Die Bytes jeder Nachricht so anzeigen, wie sie über das Netzwerk gehen.",
   "Afficher les octets de chaque message tels qu'ils circulent sur le réseau.",
   "Mostrar los bytes de cada mensaje tal como viajan por la red."},
  {"Footer.showLog", "Show Log", "Log tonen", "Protokoll anzeigen", "Afficher le journal", "Mostrar registro"},
  {"Footer.showLogHelp", "Show or hide the messages to and from the clients (Ctrl+L)", "De berichten van en naar de clients tonen of verbergen (Ctrl+L)", "Nachrichten von und zu den Clients ein- oder ausblenden (Ctrl+L)", "Afficher ou masquer les messages échangés avec les clients (Ctrl+L)", "Mostrar u ocultar los mensajes de y hacia los clientes (Ctrl+L)"},
  {"Footer.log", "Log", "Log", "Protokoll", "Journal", "Registro"},
  {"Footer.save", "Save…", "Opslaan…", "Speichern …", "Enregistrer…", "Guardar…"},
  {"Footer.saveHelp", "Save the log as a text file (Ctrl+S)", "Het log opslaan als tekstbestand (Ctrl+S)", "Protokoll als Textdatei speichern (Ctrl+S)", "Enregistrer le journal en fichier texte (Ctrl+S)", "Guardar el registro como archivo de texto (Ctrl+S)"},
  {"Footer.clear", "Clear log", "Log wissen", "Protokoll löschen", "Effacer le journal", "Borrar registro"},
  {"Footer.clearHelp", "Clear the log and counters (Ctrl+K)", "Het log en de tellers wissen (Ctrl+K)", "Protokoll und Zähler löschen (Ctrl+K)", "Effacer le journal et les compteurs (Ctrl+K)", "Borrar el registro y los contadores (Ctrl+K)"},
  {"Footer.communicationLog", "Communication log", "Communicatielog", "Protokoll der Kommunikation", "Journal de communication", "Registro de comunicación"},
  {"Footer.counters",
   "Requests {requests} · Responses {responses} · Errors {errors} · Subscriptions {subscriptions}",
   "Verzoeken {requests} · Antwoorden {responses} · Fouten {errors} · Abonnementen {subscriptions}",
   "Anfragen {requests} · Antworten {responses} · Fehler {errors} · Abonnements {subscriptions}",
   "Requêtes {requests} · Réponses {responses} · Erreurs {errors} · Abonnements {subscriptions}",
   "Peticiones {requests} · Respuestas {responses} · Errores {errors} · Suscripciones {subscriptions}"},

  // Update menu items and alerts
  {"Updates.checkNow", "Check for Updates…", "Zoek naar updates…", "Nach Updates suchen …", "Rechercher les mises à jour…", "Buscar actualizaciones…"},
  {"Updates.checkAutomatically", "Check for Updates Automatically", "Automatisch zoeken naar updates", "Automatisch nach Updates suchen", "Rechercher automatiquement les mises à jour", "Buscar actualizaciones automáticamente"},
  {"Updates.available", "Korvane {v} is available", "Korvane {v} is beschikbaar", "Korvane {v} ist verfügbar", "Korvane {v} est disponible", "Korvane {v} está disponible"},
  {"Updates.availableMessage",
   "You have version {cur}. Download and install the new version from the page to replace the old one.",
   "Je hebt versie {cur}. Download en installeer de nieuwe versie van de pagina om de oude te vervangen.",
   "Sie haben Version {cur}. Laden Sie die neue Version von der Seite herunter und installieren Sie sie, um die alte zu ersetzen.",
   "Vous avez la version {cur}. Téléchargez et installez la nouvelle version depuis la page pour remplacer l'ancienne.",
   "Tiene la versión {cur}. Descargue e instale la nueva versión desde la página para sustituir la anterior."},
  {"Updates.download", "Download", "Downloaden", "Herunterladen", "Télécharger", "Descargar"},
  {"Updates.whatsNew", "What's New", "Wat is er nieuw", "Neuigkeiten", "Nouveautés", "Novedades"},
  {"Updates.later", "Later", "Later", "Später", "Plus tard", "Más tarde"},
  {"Updates.skipVersion", "Skip This Version", "Deze versie overslaan", "Diese Version überspringen", "Ignorer cette version", "Omitir esta versión"},
  {"Updates.upToDate", "You're up to date", "Je bent helemaal bij", "Sie sind auf dem neuesten Stand", "Vous êtes à jour", "Está al día"},
  {"Updates.upToDateMessage", "Korvane {v} is the latest version.", "Korvane {v} is de nieuwste versie.", "Korvane {v} ist die neueste Version.", "Korvane {v} est la dernière version.", "Korvane {v} es la versión más reciente."},
  {"Updates.checkFailed", "Can't Check for Updates", "Kan niet zoeken naar updates", "Suche nach Updates nicht möglich", "Impossible de rechercher les mises à jour", "No se pueden buscar actualizaciones"},
  {"Updates.checkFailedMessage", "The website could not be reached: {error}", "De website is niet bereikbaar: {error}", "Die Website ist nicht erreichbar: {error}", "Le site web est inaccessible : {error}", "No se ha podido acceder al sitio web: {error}"},

  // Texts that only menus use
  {"Menu.file", "File", "Bestand", "Datei", "Fichier", "Archivo"},
  {"Menu.help", "Help", "Help", "Hilfe", "Aide", "Ayuda"},
  {"Menu.quit", "Quit Korvane", "Korvane afsluiten", "Korvane beenden", "Quitter Korvane", "Salir de Korvane"},
  {"Menu.exportObjects", "Export Objects (CSV)…", "Objecten exporteren (CSV)…", "Objekte exportieren (CSV) …", "Exporter les objets (CSV)…", "Exportar objetos (CSV)…"},
  {"Menu.saveLog", "Save Log…", "Log opslaan…", "Protokoll speichern …", "Enregistrer le journal…", "Guardar registro…"},
  {"Menu.clearLog", "Clear Log", "Log wissen", "Protokoll löschen", "Effacer le journal", "Borrar registro"},

  // Error alert
  {"Errors.title", "Something went wrong", "Er is iets misgegaan", "Etwas ist schiefgelaufen", "Une erreur s'est produite", "Algo ha salido mal"},
  {"Errors.saveFailed", "Saving failed: {error}", "Opslaan mislukt: {error}", "Speichern fehlgeschlagen: {error}", "Échec de l'enregistrement : {error}", "Error al guardar: {error}"},
};
// clang-format on

}  // namespace l10n
