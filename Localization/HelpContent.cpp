// The nine help pages in the five languages. Each page is written once, with every text given in
// all five languages side by side, so that every language has the same blocks, bullets, rows,
// table keys and screenshot names by construction; only the texts differ.

#include "Localization/HelpTopic.hpp"

namespace l10n {

namespace {

using Text = Translations;

// French sets a space before ":", ";", "?" and "!"; in wrapped help text it must not break, so the
// texts below write an ordinary space and it becomes a no-break space here.
std::string withNoBreakSpaces(std::string_view text) {
  // The result is built one byte at a time. Multi-byte UTF-8 characters such as "é" or "ü" pass
  // through unchanged, because none of their bytes equals a space or one of the four marks; only
  // ASCII spaces are ever rewritten.
  std::string out;
  // Each replacement makes the text longer. In a UTF-8 build the no-break space takes two bytes
  // where the space took one, so the eight spare bytes cover eight marks without growing the
  // string. A text with more marks still comes out right; the string simply grows once more on the
  // way.
  out.reserve(text.size() + 8);
  // Adjacent string literals in the topics below are joined by the compiler before this runs. A
  // space that ends one source line therefore still counts when the next line starts with ":" or
  // ";".
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only the single space directly before the mark is replaced, and the i + 1 check keeps a
    // trailing space from reading past the end. Example: "en marche : un" becomes "en marche", a
    // no-break space, then ": un". The space after the colon stays an ordinary space, so the line
    // may still wrap there. With two spaces before a colon, only the second is replaced.
    const bool beforeMark =
        text[i] == ' ' && i + 1 < text.size() &&
        (text[i + 1] == ':' || text[i + 1] == ';' || text[i + 1] == '?' || text[i + 1] == '!');
    // The no-break space is appended as a string literal, not a char, because outside ASCII it
    // takes more than one byte. A char could not hold it.
    if (beforeMark)
      out += "\u00A0";
    else
      out += text[i];
  }
  // An empty input gives an empty result. A text with no space before any of the four marks comes
  // back byte for byte as it went in.
  return out;
}

// Picks the variants of one language.
class In {
 public:
  // Each topic function below builds one In for its language and passes every text through it. As
  // a result, one function body serves all five languages.
  explicit In(Language language) : language_(language) {}

  // Returns the text for the chosen language by value. The returned string owns its characters, so
  // the finished help topic holds no reference to the Translations objects built in the braced
  // lists, which live only until the end of the full expression.
  std::string operator()(const Text& text) const {
    // French alone goes through the no-break substitution, and it reads the fr member directly.
    // The texts of the other languages are copied as they are, so a space before a colon in an
    // English text would stay an ordinary, breakable space.
    if (language_ == Language::fr) return withNoBreakSpaces(text.fr);
    // Every language except French takes its text through text(), and the result is copied into a
    // new string.
    return std::string(text.text(language_));
  }

  // Maps a list of translations to one string per entry, keeping their order. Every language
  // therefore gets the same number of bullets in the same sequence, because the count comes from
  // the list and not from the language. An empty list gives an empty vector.
  std::vector<std::string> operator()(std::initializer_list<Text> texts) const {
    // The vector is filled in list order. A bullet's position in the help depends on the order of
    // the braces in the source.
    std::vector<std::string> out;
    // Each entry goes through the single-text overload, so French bullets get their no-break
    // spaces just as paragraphs do.
    for (const auto& text : texts) out.push_back((*this)(text));
    // The vector is returned by value. Like the single strings, it holds only owned copies of the
    // texts.
    return out;
  }

  // A table row whose key is the same in every language.
  HelpRow row(std::string_view key, const Text& value) const { return {std::string(key), (*this)(value)}; }

 private:
  // The language is set once at construction. Every In below is const, so all the texts of one
  // topic come out in the same language.
  Language language_;
};

}  // namespace

// The first page. In order it has an introductory paragraph, the screenshot named "overview" with
// a caption, four steps as bullets, and a closing tip. Within each Translations, the literals come
// in the order English, Dutch, German, French, Spanish. The second bullet holds the placeholder
// "{startStop}", which matches a member of CommandKeys. This function leaves the braces in the
// returned text and does not replace them. The "**" and backtick marks also stay in the text
// exactly as written.
HelpTopic HelpTopic::gettingStarted(Language language) {
  // One In per call, so this page costs one pass over its own texts in the chosen language.
  const In in(language);
  return {
      "getting-started",
      in({"Getting started", "Aan de slag", "Erste Schritte", "Premiers pas", "Primeros pasos"}),
      "play.circle",
      {
          HelpBlock::paragraph(in({
              "Korvane behaves on the network as a BACnet/IP device whose objects you put together "
              "yourself. That way you can test a building management system, an HMI or your own BACnet "
              "client without the real controller.",
              "Korvane gedraagt zich op het netwerk als een BACnet/IP-apparaat waarvan je de objecten zelf "
              "samenstelt. Zo test je een gebouwbeheersysteem, een HMI of je eigen BACnet-client zonder de "
              "echte controller.",
              "Korvane verhält sich im Netzwerk wie ein BACnet/IP-Gerät, dessen Objekte Sie selbst "
              "zusammenstellen. So testen Sie eine Gebäudeleittechnik, ein HMI oder Ihren eigenen "
              "BACnet-Client ohne den echten Controller.",
              "Korvane se comporte sur le réseau comme un appareil BACnet/IP dont vous composez vous-même "
              "les objets. Vous pouvez ainsi tester une gestion technique du bâtiment, une IHM ou votre "
              "propre client BACnet sans le véritable contrôleur.",
              "Korvane se comporta en la red como un dispositivo BACnet/IP cuyos objetos compone usted "
              "mismo. Así puede probar un sistema de gestión de edificios, una HMI o su propio cliente "
              "BACnet sin el controlador real.",
          })),
          HelpBlock::screenshot(
              "overview", in({"The example running: a client commands the setpoint and the fan",
                              "Het voorbeeld draait: een client stuurt het setpoint en de ventilator aan",
                              "Das Beispiel läuft: Ein Client kommandiert den Sollwert und den Ventilator",
                              "L'exemple en marche : un client commande la consigne et le ventilateur",
                              "El ejemplo en marcha: un cliente comanda la consigna y el ventilador"})),
          HelpBlock::bullets(in({
              {"Put the objects together in the table, or start from the example.",
               "Stel de objecten samen in de tabel, of begin met het voorbeeld.",
               "Stellen Sie die Objekte in der Tabelle zusammen oder beginnen Sie mit dem Beispiel.",
               "Composez les objets dans le tableau, ou partez de l'exemple.",
               "Componga los objetos en la tabla o parta del ejemplo."},
              {"Click **Start** ({startStop}).", "Klik op **Start** ({startStop}).",
               "Klicken Sie auf **Starten** ({startStop}).", "Cliquez sur **Démarrer** ({startStop}).",
               "Haga clic en **Iniciar** ({startStop})."},
              {"Have your client ask the address shown in the header. The copy button puts it on the "
               "clipboard.",
               "Laat je client het adres bevragen dat in de kopbalk staat. De kopieerknop zet het op het "
               "klembord.",
               "Lassen Sie Ihren Client die Adresse abfragen, die in der Kopfzeile steht. Die Schaltfläche "
               "zum Kopieren legt sie in die Zwischenablage.",
               "Indiquez à votre client l'adresse affichée dans l'en-tête. Le bouton de copie la place dans "
               "le presse-papiers.",
               "Haga que su cliente consulte la dirección que aparece en la cabecera. El botón de copiar la "
               "pone en el portapapeles."},
              {"Change values in the table and watch in the log what the client asks and writes.",
               "Wijzig waarden in de tabel en zie in het log wat de client vraagt en schrijft.",
               "Ändern Sie Werte in der Tabelle und verfolgen Sie im Protokoll, was der Client abfragt und "
               "schreibt.",
               "Modifiez des valeurs dans le tableau et suivez dans le journal ce que le client demande et "
               "écrit.",
               "Cambie valores en la tabla y observe en el registro lo que el cliente consulta y escribe."},
          })),
          HelpBlock::tip(in({
              "The project is saved by itself and is there again next time.",
              "Het project wordt vanzelf opgeslagen en is er de volgende keer weer.",
              "Das Projekt wird von selbst gespeichert und ist beim nächsten Mal wieder da.",
              "Le projet s'enregistre tout seul et vous le retrouvez la prochaine fois.",
              "El proyecto se guarda solo y vuelve a estar ahí la próxima vez.",
          })),
      },
  };
}

// The page opens with a table whose keys "AI · BI · MSI", "AO · BO · MSO" and "AV · BV · MSV" are
// passed to row() untranslated. Every language therefore shows the same three keys. The " · "
// between them is the same text as CommandKeys::separator. Two paragraphs and a tip follow. The
// French tip ends with "`unknown-object` ;", and there the space before the semicolon becomes a
// no-break space.
HelpTopic HelpTopic::objects(Language language) {
  // A fresh In for this page. Because row() and the call operator share it, the keys and the
  // descriptions in the table rows come out in one language.
  const In in(language);
  return {
      "objects",
      in({"Objects", "Objecten", "Objekte", "Objets", "Objetos"}),
      "tablecells",
      {
          HelpBlock::table({
              in.row(
                  "AI · BI · MSI",
                  {"Inputs: measured values. A client can only write them while they are out of service.",
                   "Ingangen: gemeten waarden. Een client kan ze alleen schrijven als ze buiten dienst zijn.",
                   "Eingänge: Messwerte. Ein Client kann sie nur schreiben, solange sie außer Betrieb sind.",
                   "Entrées : valeurs mesurées. Un client ne peut les écrire que lorsqu'elles sont hors "
                   "service.",
                   "Entradas: valores medidos. Un cliente solo puede escribirlas mientras están fuera de "
                   "servicio."}),
              in.row("AO · BO · MSO", {"Outputs: a client commands them with a priority.",
                                       "Uitgangen: een client stuurt ze aan met een prioriteit.",
                                       "Ausgänge: Ein Client kommandiert sie mit einer Priorität.",
                                       "Sorties : un client les commande avec une priorité.",
                                       "Salidas: un cliente las comanda con una prioridad."}),
              in.row("AV · BV · MSV",
                     {"Values, such as setpoints and modes: also commanded with a priority.",
                      "Waarden, zoals setpoints en modi: ook aangestuurd met een prioriteit.",
                      "Werte wie Sollwerte und Betriebsarten: ebenfalls mit einer Priorität kommandiert.",
                      "Valeurs, comme les consignes et les modes : elles aussi commandées avec une priorité.",
                      "Valores, como consignas y modos: también se comandan con una prioridad."}),
          }),
          HelpBlock::paragraph(in({
              "Analog objects have a number and a unit, binary objects are off or on, and multi-state "
              "objects have a state numbered from 1. You set the names of the states with the button in "
              "the **Unit** column.",
              "Analoge objecten hebben een getal en een eenheid, binaire objecten staan uit of aan, en "
              "multistate-objecten hebben een toestand die vanaf 1 genummerd is. De namen van de toestanden "
              "stel je in met de knop in de kolom **Eenheid**.",
              "Analoge Objekte haben eine Zahl und eine Einheit, binäre Objekte sind aus oder ein, und "
              "Multistate-Objekte haben einen Zustand, der ab 1 nummeriert ist. Die Namen der Zustände legen "
              "Sie mit der Schaltfläche in der Spalte **Einheit** fest.",
              "Les objets analogiques ont un nombre et une unité, les objets binaires sont à l'arrêt ou en "
              "marche, et les objets multi-états ont un état numéroté à partir de 1. Vous définissez les "
              "noms des états avec le bouton de la colonne **Unité**.",
              "Los objetos analógicos tienen un número y una unidad, los binarios están apagados o "
              "encendidos, y los multiestado tienen un estado numerado desde 1. Los nombres de los estados "
              "se definen con el botón de la columna **Unidad**.",
          })),
          HelpBlock::paragraph(in({
              "Type and number together must be unique. A duplicate object gets an orange triangle, and a "
              "client then only sees the first.",
              "Type en nummer moeten samen uniek zijn. Een dubbel object krijgt een oranje driehoek, en een "
              "client ziet dan alleen het eerste.",
              "Typ und Nummer müssen zusammen eindeutig sein. Ein doppeltes Objekt bekommt ein "
              "orangefarbenes "
              "Dreieck, und ein Client sieht dann nur das erste.",
              "La combinaison du type et du numéro doit être unique. Un objet en double reçoit un triangle "
              "orange, et un client ne voit alors que le premier.",
              "La combinación de tipo y número debe ser única. Un objeto duplicado recibe un triángulo "
              "naranja, "
              "y un cliente solo ve entonces el primero.",
          })),
          HelpBlock::tip(in({
              "When you add or delete an object, or change a number or name, the device's "
              "database-revision goes up, also while the simulator is stopped. A building management system "
              "that watches it then reads the object list again. If a client still asks for a deleted "
              "object, it gets `unknown-object`; discover the device again in that client.",
              "Als je een object toevoegt of verwijdert, of een nummer of naam wijzigt, gaat de "
              "database-revision van het apparaat omhoog, ook als de simulator gestopt is. Een "
              "gebouwbeheersysteem dat die bewaakt, leest dan de objectlijst opnieuw. Vraagt een client nog "
              "naar een verwijderd object, dan krijgt hij `unknown-object`; zoek het apparaat in die client "
              "dan opnieuw.",
              "Wenn Sie ein Objekt hinzufügen oder löschen oder eine Nummer oder einen Namen ändern, steigt "
              "die database-revision des Geräts, auch während der Simulator gestoppt ist. Eine "
              "Gebäudeleittechnik, die sie beobachtet, liest dann die Objektliste neu. Fragt ein Client noch "
              "nach einem gelöschten Objekt, erhält er `unknown-object`; suchen Sie das Gerät in diesem "
              "Client dann erneut.",
              "Lorsque vous ajoutez ou supprimez un objet, ou modifiez un numéro ou un nom, la "
              "database-revision de l'appareil augmente, même quand le simulateur est arrêté. Une gestion "
              "technique du bâtiment qui la surveille relit alors la liste des objets. Si un client demande "
              "encore un objet supprimé, il reçoit `unknown-object` ; découvrez à nouveau l'appareil dans ce "
              "client.",
              "Cuando añade o elimina un objeto, o cambia un número o un nombre, la database-revision del "
              "dispositivo aumenta, también con el simulador detenido. Un sistema de gestión de edificios "
              "que la vigila vuelve a leer entonces la lista de objetos. Si un cliente sigue preguntando por "
              "un objeto eliminado, recibe `unknown-object`; vuelva a descubrir el dispositivo en ese "
              "cliente.",
          })),
      },
  };
}

// A short page of two paragraphs and no table, bullets or screenshot. The second paragraph names
// `relinquish-default` in backticks. That name is the same in every language, since each
// translation writes it out in full rather than translating it.
HelpTopic HelpTopic::simulation(Language language) {
  // The title is translated even though English, German and French spell it the same. Each
  // Translations still carries five entries, so the page has a title in every language.
  const In in(language);
  return {
      "simulation",
      in({"Simulation", "Simulatie", "Simulation", "Simulation", "Simulación"}),
      "waveform.path",
      {
          HelpBlock::paragraph(in({
              "With the button in the **Simulation** column a value changes by itself while the simulator "
              "runs: a sine, a ramp, a counter, a random value or switching between two values. You set the "
              "minimum, the maximum and the period.",
              "Met de knop in de kolom **Simulatie** verandert een waarde vanzelf zolang de simulator "
              "draait: "
              "een sinus, een zaagtand, een teller, een willekeurige waarde of wisselen tussen twee waarden. "
              "Je stelt het minimum, het maximum en de periode in.",
              "Mit der Schaltfläche in der Spalte **Simulation** ändert sich ein Wert von selbst, solange "
              "der "
              "Simulator läuft: als Sinus, Rampe, Zähler, Zufallswert oder im Wechsel zwischen zwei Werten. "
              "Sie legen Minimum, Maximum und Periode fest.",
              "Avec le bouton de la colonne **Simulation**, une valeur change d'elle-même pendant que le "
              "simulateur tourne : une sinusoïde, une rampe, un compteur, une valeur aléatoire ou une "
              "bascule "
              "entre deux valeurs. Vous réglez le minimum, le maximum et la période.",
              "Con el botón de la columna **Simulación**, un valor cambia por sí solo mientras el simulador "
              "está en marcha: un seno, una rampa, un contador, un valor aleatorio o la alternancia entre "
              "dos "
              "valores. Usted fija el mínimo, el máximo y el periodo.",
          })),
          HelpBlock::paragraph(in({
              "For an output or a value, the simulation moves the default value (`relinquish-default`). What "
              "a client writes at a priority takes precedence.",
              "Bij een uitgang of waarde verschuift de simulatie de standaardwaarde (`relinquish-default`). "
              "Wat een client met een prioriteit schrijft, gaat voor.",
              "Bei einem Ausgang oder Wert verändert die Simulation den Standardwert (`relinquish-default`). "
              "Was "
              "ein Client mit einer Priorität schreibt, hat Vorrang.",
              "Pour une sortie ou une valeur, la simulation fait varier la valeur par défaut "
              "(`relinquish-default`). Ce qu'un client écrit à une priorité l'emporte.",
              "En una salida o un valor, la simulación hace variar el valor por defecto "
              "(`relinquish-default`). Lo "
              "que un cliente escribe con una prioridad tiene preferencia.",
          })),
      },
  };
}

// Three paragraphs on client writes, write errors and COV. The range of priorities (1 to 16) and
// the default cov-increment (0.1) are written into each translation, and the decimal separator
// follows the language: "0.1" in English, "0,1" in the others. The French texts here contain
// several spaces before ";", all of which become no-break spaces.
HelpTopic HelpTopic::clients(Language language) {
  // This page has neither a table nor a bullet list, so only the single-text overload of In is
  // used.
  const In in(language);
  return {
      "clients",
      in({"Writing, priorities and COV", "Schrijven, prioriteiten en COV", "Schreiben, Prioritäten und COV",
          "Écriture, priorités et COV", "Escritura, prioridades y COV"}),
      "arrow.left.arrow.right",
      {
          HelpBlock::paragraph(in({
              "When a client writes an output or a value, the simulator remembers it per priority (1 to "
              "16), like a real controller. The **Priority** column shows at which priority the value is "
              "commanded now; clicking it releases everything.",
              "Als een client een uitgang of waarde schrijft, onthoudt de simulator dat per prioriteit (1 "
              "tot 16), net als een echte controller. De kolom **Prioriteit** toont met welke prioriteit de "
              "waarde nu wordt aangestuurd; erop klikken geeft alles vrij.",
              "Wenn ein Client einen Ausgang oder Wert schreibt, merkt sich der Simulator das je Priorität "
              "(1 bis 16), wie ein echter Controller. Die Spalte **Priorität** zeigt, mit welcher Priorität "
              "der Wert gerade kommandiert wird; ein Klick darauf gibt alles frei.",
              "Lorsqu'un client écrit une sortie ou une valeur, le simulateur mémorise l'écriture par "
              "priorité (1 à "
              "16), comme un véritable contrôleur. La colonne **Priorité** indique à quelle priorité la "
              "valeur "
              "est commandée en ce moment ; un clic dessus libère tout.",
              "Cuando un cliente escribe una salida o un valor, el simulador lo recuerda por prioridad (1 a "
              "16), como un controlador real. La columna **Prioridad** muestra con qué prioridad se comanda "
              "ahora el valor; al hacer clic en ella se libera todo.",
          })),
          HelpBlock::paragraph(in({
              "An input refuses a write with `write-access-denied` unless **Out of service** is on. A wrong "
              "type gives `invalid-data-type`, a value outside the range `value-out-of-range`.",
              "Een ingang weigert een schrijfopdracht met `write-access-denied`, tenzij **Buiten dienst** "
              "aan staat. Een verkeerd type geeft `invalid-data-type`, een waarde buiten het bereik "
              "`value-out-of-range`.",
              "Ein Eingang lehnt einen Schreibzugriff mit `write-access-denied` ab, solange **Außer "
              "Betrieb** "
              "nicht aktiviert ist. Ein falscher Typ ergibt `invalid-data-type`, ein Wert außerhalb des "
              "Bereichs `value-out-of-range`.",
              "Une entrée refuse une écriture avec `write-access-denied`, sauf si **Hors service** est "
              "activé. Un mauvais type donne `invalid-data-type`, une valeur hors plage "
              "`value-out-of-range`.",
              "Una entrada rechaza una escritura con `write-access-denied` salvo que **Fuera de servicio** "
              "esté activado. Un tipo erróneo da `invalid-data-type` y un valor fuera de rango, "
              "`value-out-of-range`.",
          })),
          HelpBlock::paragraph(in({
              "Clients can subscribe to an object with **COV**. The simulator then reports every change; for "
              "analog objects once the value has moved by at least the `cov-increment` (0.1 by default). The "
              "number of subscriptions is shown at the bottom of the window.",
              "Clients kunnen zich met **COV** op een object abonneren. De simulator meldt dan elke "
              "wijziging, "
              "bij analoge objecten zodra de waarde minstens de `cov-increment` (standaard 0,1) is "
              "verschoven. "
              "Het aantal abonnementen staat onderaan het venster.",
              "Clients können ein Objekt mit **COV** abonnieren. Der Simulator meldet dann jede Änderung, "
              "bei "
              "analogen Objekten, sobald sich der Wert mindestens um das `cov-increment` (standardmäßig 0,1) "
              "geändert hat. Die Zahl der Abonnements steht unten im Fenster.",
              "Les clients peuvent s'abonner à un objet avec **COV**. Le simulateur signale alors chaque "
              "changement ; pour les objets analogiques, dès que la valeur a varié d'au moins la valeur de "
              "`cov-increment` (0,1 par défaut). Le nombre d'abonnements s'affiche en bas de la fenêtre.",
              "Los clientes pueden suscribirse a un objeto con **COV**. El simulador informa entonces de "
              "cada "
              "cambio; en los objetos analógicos, en cuanto el valor ha variado al menos el "
              "`cov-increment` (0,1 por defecto). El número de suscripciones aparece en la parte inferior de "
              "la ventana.",
          })),
      },
  };
}

// A paragraph, three bullets and a tip. Service names such as DeviceCommunicationControl and error
// names such as `password-failure` stay the same in every language. The button name **Device**
// also appears untranslated in all five paragraphs, while the **Enable** button in the second
// bullet is translated.
HelpTopic HelpTopic::password(Language language) {
  // The same In serves the title, the paragraph, all three bullets and the tip, so every text on
  // the page is in one language.
  const In in(language);
  return {
      "password",
      in({"Password and device management", "Wachtwoord en apparaatbeheer", "Passwort und Geräteverwaltung",
          "Mot de passe et gestion de l'appareil", "Contraseña y gestión del dispositivo"}),
      "key",
      {
          HelpBlock::paragraph(in({
              "A client can make the device switch its communication off (DeviceCommunicationControl) or "
              "restart (ReinitializeDevice). As on a real controller, you can set a password for this behind "
              "the **Device** button in the header; empty means that no password is needed.",
              "Een client kan het apparaat zijn communicatie laten uitschakelen (DeviceCommunicationControl) "
              "of laten herstarten (ReinitializeDevice). Net als bij een echte controller stel je daarvoor "
              "een "
              "wachtwoord in achter de knop **Device** in de kopbalk; leeg betekent dat er geen wachtwoord "
              "nodig is.",
              "Ein Client kann das Gerät seine Kommunikation abschalten (DeviceCommunicationControl) oder "
              "neu "
              "starten lassen (ReinitializeDevice). Wie bei einem echten Controller legen Sie dafür hinter "
              "der "
              "Schaltfläche **Device** in der Kopfzeile ein Passwort fest; leer heißt, dass kein Passwort "
              "nötig ist.",
              "Un client peut faire couper la communication de l'appareil (DeviceCommunicationControl) ou le "
              "faire redémarrer (ReinitializeDevice). Comme sur un véritable contrôleur, vous pouvez définir "
              "un "
              "mot de passe pour cela derrière le bouton **Device** de l'en-tête ; vide signifie qu'aucun "
              "mot "
              "de passe n'est nécessaire.",
              "Un cliente puede hacer que el dispositivo desactive su comunicación "
              "(DeviceCommunicationControl) o se reinicie (ReinitializeDevice). Como en un controlador real, "
              "puede definir una contraseña para ello detrás del botón **Device** de la cabecera; vacía "
              "significa que no hace falta contraseña.",
          })),
          HelpBlock::bullets(in({
              {"A wrong or missing password gives `password-failure`, as on a real controller.",
               "Een verkeerd of ontbrekend wachtwoord geeft `password-failure`, net als bij een echte "
               "controller.",
               "Ein falsches oder fehlendes Passwort ergibt `password-failure`, wie bei einem echten "
               "Controller.",
               "Un mot de passe erroné ou absent donne `password-failure`, comme sur un véritable "
               "contrôleur.",
               "Una contraseña incorrecta o ausente da `password-failure`, como en un controlador real."},
              {"When communication is disabled, the device answers nothing except enabling and restarting. A "
               "notice appears with an **Enable** button.",
               "Als de communicatie is uitgeschakeld, reageert het apparaat alleen nog op inschakelen en "
               "herstarten. Er verschijnt een melding met een knop **Inschakelen**.",
               "Ist die Kommunikation deaktiviert, beantwortet das Gerät nur noch Anfragen zum Aktivieren "
               "und zum Neustart. Es erscheint ein Hinweis mit der Schaltfläche **Aktivieren**.",
               "Lorsque la communication est désactivée, l'appareil ne répond plus à rien, sauf à la "
               "réactivation et au redémarrage. Un avis apparaît avec un bouton **Activer**.",
               "Con la comunicación desactivada, el dispositivo no responde a nada salvo a la activación y "
               "al "
               "reinicio. Aparece un aviso con un botón **Activar**."},
              {"A restart clears what clients wrote at priorities and ends all COV subscriptions.",
               "Een herstart wist wat clients met prioriteiten schreven en beëindigt alle COV-abonnementen.",
               "Ein Neustart löscht, was Clients mit Prioritäten geschrieben haben, und beendet alle "
               "COV-Abonnements.",
               "Un redémarrage efface ce que les clients ont écrit aux priorités et met fin à tous les "
               "abonnements COV.",
               "Un reinicio borra lo que los clientes escribieron con prioridades y termina todas las "
               "suscripciones COV."},
          })),
          HelpBlock::tip(in({
              "Reading and writing values has no password in BACnet.",
              "Voor het lezen en schrijven van waarden kent BACnet geen wachtwoord.",
              "Für das Lesen und Schreiben von Werten kennt BACnet kein Passwort.",
              "En BACnet, la lecture et l'écriture des valeurs ne demandent pas de mot de passe.",
              "En BACnet, leer y escribir valores no requiere contraseña.",
          })),
      },
  };
}

HelpTopic HelpTopic::networks(Language language) {
  // A fresh In for this page. Its French texts contain spaces before ":", for example before "les
  // réponses", and those spaces become no-break spaces.
  const In in(language);
  return {
      "networks",
      in({"Network and port", "Netwerk en poort", "Netzwerk und Port", "Réseau et port", "Red y puerto"}),
      "network",
      {
          HelpBlock::paragraph(in({
              "By default the simulator listens on **This computer only**, port BAC1 (47809). That is meant "
              "for a client on the same computer, which then asks `127.0.0.1:47809`.",
              "Standaard luistert de simulator op **Alleen deze computer**, poort BAC1 (47809). Dat is "
              "bedoeld voor een client op dezelfde computer, die dan `127.0.0.1:47809` bevraagt.",
              "Standardmäßig lauscht der Simulator auf **Nur dieser Computer**, Port BAC1 (47809). Das ist "
              "für "
              "einen Client auf demselben Computer gedacht, der dann `127.0.0.1:47809` abfragt.",
              "Par défaut, le simulateur écoute sur **Cet ordinateur uniquement**, port BAC1 (47809). C'est "
              "prévu pour un client sur le même ordinateur, qui interroge alors `127.0.0.1:47809`.",
              "De forma predeterminada, el simulador escucha en **Solo este ordenador**, puerto BAC1 "
              "(47809). "
              "Está pensado para un cliente en el mismo ordenador, que consulta entonces "
              "`127.0.0.1:47809`.",
          })),
          HelpBlock::paragraph(in({
              "For other computers and controllers, choose **All networks** and usually port BAC0 (47808), "
              "the default port on which clients search with Who-Is. The simulator answers straight to "
              "whoever asks.",
              "Voor andere computers en controllers kies je **Alle netwerken** en meestal poort BAC0 "
              "(47808), "
              "de standaardpoort waarop clients met Who-Is zoeken. De simulator antwoordt rechtstreeks aan "
              "wie vraagt.",
              "Für andere Computer und Controller wählen Sie **Alle Netzwerke** und meist Port BAC0 (47808), "
              "den Standardport, auf dem Clients mit Who-Is suchen. Der Simulator antwortet direkt dem, der "
              "fragt.",
              "Pour d'autres ordinateurs et contrôleurs, choisissez **Tous les réseaux** et en général le "
              "port "
              "BAC0 (47808), le port par défaut sur lequel les clients cherchent avec Who-Is. Le simulateur "
              "répond directement à qui l'interroge.",
              "Para otros ordenadores y controladores, elija **Todas las redes** y normalmente el puerto "
              "BAC0 "
              "(47808), el puerto predeterminado en el que los clientes buscan con Who-Is. El simulador "
              "responde directamente a quien pregunta.",
          })),
          HelpBlock::paragraph(in({
              "You write a port as a number or as BAC0 to BACF (47808 is BAC0 in hexadecimal, 47809 is BAC1, "
              "and so on). The menu next to the port field lists them all.",
              "Een poort schrijf je als getal of als BAC0 tot BACF (47808 is BAC0 in hexadecimaal, 47809 is "
              "BAC1, enzovoort). Het menu naast het poortveld toont ze allemaal.",
              "Einen Port schreiben Sie als Zahl oder als BAC0 bis BACF (47808 ist hexadezimal BAC0, 47809 "
              "ist BAC1 und so weiter). Das Menü neben dem Portfeld listet sie alle auf.",
              "Un port s'écrit sous forme de nombre ou de BAC0 à BACF (47808 est BAC0 en hexadécimal, 47809 "
              "est BAC1, et ainsi de suite). Le menu à côté du champ du port les propose tous.",
              "Un puerto se escribe como número o como BAC0 a BACF (47808 es BAC0 en hexadecimal, 47809 es "
              "BAC1, y así sucesivamente). El menú junto al campo del puerto los muestra todos.",
          })),
          HelpBlock::tip(in({
              "Two BACnet programs on one computer cannot share the same port well: answers then reach only "
              "one of the two. Give each its own port.",
              "Twee BACnet-programma's op één computer kunnen niet goed dezelfde poort delen: antwoorden "
              "bereiken dan maar een van de twee. Geef elk een eigen poort.",
              "Zwei BACnet-Programme auf einem Computer können sich denselben Port nicht gut teilen: "
              "Antworten erreichen dann nur eines der beiden. Geben Sie jedem einen eigenen Port.",
              "Deux programmes BACnet sur un même ordinateur ne peuvent pas bien partager le même port : les "
              "réponses n'atteignent alors que l'un des deux. Donnez à chacun son propre port.",
              "Dos programas BACnet en un mismo ordenador no pueden compartir bien el mismo puerto: las "
              "respuestas llegan entonces solo a uno de los dos. Dé a cada uno su propio puerto.",
          })),
      },
  };
}

// A paragraph followed by two bullets. The message sizes 480 and 206 bytes, the service name
// ReadPropertyMultiple and the error names in backticks are repeated unchanged in each language.
// Only the words around them are translated.
HelpTopic HelpTopic::behaviour(Language language) {
  // One In for this page. Since its two bullets go through the list overload, every language gets
  // exactly two bullets in the same order.
  const In in(language);
  return {
      "behaviour",
      in({"Imitating a small device", "Een klein apparaat nabootsen", "Ein kleines Gerät nachbilden",
          "Imiter un petit appareil", "Imitar un dispositivo pequeño"}),
      "cpu",
      {
          HelpBlock::paragraph(in({
              "Behind the **Device** button in the header you set how the device behaves. Small controllers "
              "send messages of at most 480 or 206 bytes and do not always know ReadPropertyMultiple or COV.",
              "Achter de knop **Device** in de kopbalk stel je in hoe het apparaat zich gedraagt. Kleine "
              "controllers versturen berichten van hooguit 480 of 206 bytes en kennen niet altijd "
              "ReadPropertyMultiple of COV.",
              "Hinter der Schaltfläche **Device** in der Kopfzeile legen Sie fest, wie sich das Gerät "
              "verhält. Kleine Controller senden Nachrichten von höchstens 480 oder 206 Bytes und kennen "
              "nicht immer ReadPropertyMultiple oder COV.",
              "Derrière le bouton **Device** de l'en-tête, vous réglez le comportement de l'appareil. Les "
              "petits contrôleurs envoient des messages d'au plus 480 ou 206 octets et ne connaissent pas "
              "toujours ReadPropertyMultiple ou COV.",
              "Detrás del botón **Device** de la cabecera se ajusta cómo se comporta el dispositivo. Los "
              "controladores pequeños envían mensajes de 480 o 206 bytes como máximo y no siempre conocen "
              "ReadPropertyMultiple o COV.",
          })),
          HelpBlock::bullets(in({
              {"If an answer does not fit in the longest message, the simulator aborts with "
               "`segmentation-not-supported`. A good client then reads the list in pieces.",
               "Past een antwoord niet in het langste bericht, dan breekt de simulator af met "
               "`segmentation-not-supported`. Een goede client leest de lijst dan in delen.",
               "Passt eine Antwort nicht in die längste Nachricht, bricht der Simulator mit "
               "`segmentation-not-supported` ab. Ein guter Client liest die Liste dann in Teilen.",
               "Si une réponse ne tient pas dans le message le plus long, le simulateur abandonne avec "
               "`segmentation-not-supported`. Un bon client lit alors la liste par morceaux.",
               "Si una respuesta no cabe en el mensaje más largo, el simulador aborta con "
               "`segmentation-not-supported`. Un buen cliente lee entonces la lista por partes."},
              {"When a service is off, the simulator rejects it with `unrecognized-service`.",
               "Staat een dienst uit, dan weigert de simulator hem met `unrecognized-service`.",
               "Ist ein Dienst abgeschaltet, weist der Simulator ihn mit `unrecognized-service` zurück.",
               "Lorsqu'un service est désactivé, le simulateur le rejette avec `unrecognized-service`.",
               "Cuando un servicio está desactivado, el simulador lo rechaza con `unrecognized-service`."},
          })),
      },
  };
}

// A single block: three bullets, with no paragraph, table or tip. The mode names in the first
// bullet, such as "All networks" in English, are written without the ** marks. The vendor number
// 999 and the menu name **Korvane** appear unchanged in every language.
HelpTopic HelpTopic::privacy(Language language) {
  // The title is the only text outside the bullets, so this page uses the single-text overload
  // once and the list overload once.
  const In in(language);
  return {
      "privacy",
      in({"Privacy and security", "Privacy en veiligheid", "Datenschutz und Sicherheit",
          "Confidentialité et sécurité", "Privacidad y seguridad"}),
      "lock.shield",
      {
          HelpBlock::bullets(in({
              {"By default the simulator only listens on this computer. With All networks an orange notice "
               "appears: anyone on the network can then read and write.",
               "Standaard luistert de simulator alleen op deze computer. Met Alle netwerken verschijnt een "
               "oranje melding: iedereen op het netwerk kan dan lezen en schrijven.",
               "Standardmäßig lauscht der Simulator nur auf diesem Computer. Mit Alle Netzwerke erscheint "
               "ein "
               "orangefarbener Hinweis: Dann kann jeder im Netzwerk lesen und schreiben.",
               "Par défaut, le simulateur n'écoute que sur cet ordinateur. Avec Tous les réseaux, un avis "
               "orange apparaît : n'importe qui sur le réseau peut alors lire et écrire.",
               "De forma predeterminada, el simulador solo escucha en este ordenador. Con Todas las redes "
               "aparece un aviso naranja: cualquiera en la red puede entonces leer y escribir."},
              {"Korvane sends no data to Velquor or anyone else. Only the update check goes to the internet: "
               "one request a day to the maker's update server. You can switch it off in the **Korvane** "
               "menu.",
               "Korvane stuurt geen gegevens naar Velquor of iemand anders. Alleen de updatecontrole gaat "
               "naar "
               "internet: één verzoek per dag naar de updateserver van de maker. Je kunt die uitschakelen in "
               "het menu **Korvane**.",
               "Korvane sendet keine Daten an Velquor oder sonst jemanden. Nur die Updateprüfung geht ins "
               "Internet: eine Anfrage am Tag an den Updateserver des Herstellers. Sie lässt sich im Menü "
               "**Korvane** abschalten.",
               "Korvane n'envoie aucune donnée à Velquor ni à personne d'autre. Seule la recherche de mises "
               "à "
               "jour passe par Internet : une requête par jour vers le serveur de mises à jour de l'éditeur. "
               "Vous pouvez la désactiver dans le menu **Korvane**.",
               "Korvane no envía datos a Velquor ni a nadie más. Solo la búsqueda de actualizaciones sale a "
               "internet: una petición al día al servidor de actualizaciones del fabricante. Puede "
               "desactivarla en el menú **Korvane**."},
              {"The simulated device announces itself with vendor number 999. That number is not officially "
               "assigned; use the simulator for testing only.",
               "Het gesimuleerde apparaat meldt zich met leveranciersnummer 999. Dat nummer is niet "
               "officieel "
               "toegekend; gebruik de simulator alleen om te testen.",
               "Das simulierte Gerät meldet sich mit der Herstellernummer 999. Diese Nummer ist nicht "
               "offiziell "
               "vergeben; verwenden Sie den Simulator nur zum Testen.",
               "L'appareil simulé s'annonce avec le numéro de fabricant 999. Ce numéro n'est pas attribué "
               "officiellement ; n'utilisez le simulateur que pour des tests.",
               "El dispositivo simulado se anuncia con el número de fabricante 999. Ese número no está "
               "asignado "
               "oficialmente; use el simulador solo para pruebas."},
          })),
      },
  };
}

// The shortcut table has eight rows. Their keys are placeholders named after the members of
// CommandKeys, and each of its eleven members appears exactly once. Two rows join several
// placeholders with " · ", the same text as CommandKeys::separator. Because row() copies the key
// unchanged, the braces and names stay the same in every language. Renaming a CommandKeys member
// requires the matching placeholder here to change too.
HelpTopic HelpTopic::shortcuts(Language language) {
  // The descriptions are the only translated texts in this table, so the row keys cannot differ
  // between languages.
  const In in(language);
  return {
      "shortcuts",
      in({"Keyboard shortcuts", "Toetscombinaties", "Tastaturkurzbefehle", "Raccourcis clavier",
          "Atajos de teclado"}),
      "keyboard",
      {
          HelpBlock::table({
              in.row("{startStop}", {"Start or stop", "Starten of stoppen", "Starten oder stoppen",
                                     "Démarrer ou arrêter", "Iniciar o detener"}),
              in.row("{addObject}", {"Add an object", "Een object toevoegen", "Ein Objekt hinzufügen",
                                     "Ajouter un objet", "Añadir un objeto"}),
              in.row("{deleteObjects}",
                     {"Delete the selected objects", "De geselecteerde objecten verwijderen",
                      "Die ausgewählten Objekte löschen", "Supprimer les objets sélectionnés",
                      "Eliminar los objetos seleccionados"}),
              in.row("{newProject} · {openProject} · {saveProjectAs}",
                     {"New project, open, save as", "Nieuw project, openen, opslaan als",
                      "Neues Projekt, öffnen, speichern unter", "Nouveau projet, ouvrir, enregistrer sous",
                      "Nuevo proyecto, abrir, guardar como"}),
              in.row("{exportObjects}", {"Export the objects as CSV", "De objecten als CSV exporteren",
                                         "Die Objekte als CSV exportieren", "Exporter les objets en CSV",
                                         "Exportar los objetos como CSV"}),
              in.row("{showLog}", {"Show or hide the log", "Het log tonen of verbergen",
                                   "Das Protokoll ein- oder ausblenden", "Afficher ou masquer le journal",
                                   "Mostrar u ocultar el registro"}),
              in.row(
                  "{saveLog} · {clearLog}",
                  {"Save the log, clear the log", "Het log opslaan, het log wissen",
                   "Das Protokoll speichern, das Protokoll löschen",
                   "Enregistrer le journal, effacer le journal", "Guardar el registro, borrar el registro"}),
              in.row("{help}", {"This help", "Deze help", "Diese Hilfe", "Cette aide", "Esta ayuda"}),
          }),
      },
  };
}

}  // namespace l10n
