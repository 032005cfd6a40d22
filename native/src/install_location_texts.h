/*
 * Holds the wording of the guard's three dialogs in each supported language as compile-time data.
 * pick_language reduces the user's preference to a row's language key, check_install_location
 * takes the row and chooses one group of four texts, and the application's name is filled in just
 * before the dialog is shown. The views refer to string literals, so they stay valid for the whole
 * run and can be handed around without copying.
 */
#pragma once

#include <array>
#include <string_view>

// The guard's dialog texts, one row per language; "{app}" stands for the application's name.
namespace tarvo::install_location {

// Rows are filled by position, so the order of these fields is the order of the strings in each
// row. Since all of them have the same type, two swapped strings still compile and simply appear
// in the wrong place. A new field needs its text at the same position in every row.
struct LanguageTexts {
    // The key is compared exactly with a lower-cased primary tag, so it must be lower case and
    // carry no region: "pt" serves "pt-BR" and "pt-PT" alike, while a key "pt-BR" would never
    // match.
    std::string_view language;
    // Shown when no copy of the same or a newer version is found at the target. Accepting starts
    // the copy; declining leaves everything as it is.
    std::string_view install_title, install_message, install_accept, install_decline;
    // Shown when the copy at the target is as new as the running one or newer. Accepting opens
    // that copy, and declining keeps this one running without offering an install.
    std::string_view installed_title, installed_message, installed_accept, installed_decline;
    // Shown when copying or renaming failed. Accepting reveals the running bundle so that the user
    // can move it by hand.
    std::string_view failure_title, failure_message, failure_accept, failure_decline;
};

// English must stay second, because texts_for falls back to index 1 for a language without a row;
// "sv", for instance, gets the English texts. The order of the other rows does not matter as long
// as each key is unique, since the first match wins. The count has to grow with the table: a row
// too many does not compile, while a count set too high adds rows of empty texts. A placeholder
// may occur several times in a text or not at all, but must be spelled exactly "{app}" to be
// replaced.
inline constexpr std::array<LanguageTexts, 8> kTexts{{
    {"fr", "Installer {app} dans Applications ?",
     "{app} n'est pas encore dans le dossier Applications, et ne pourra pas se mettre à jour tant qu'il n'y est pas. {app} peut s'y copier, puis se rouvrir.",
     "Installer dans Applications", "Plus tard", "{app} est déjà installé",
     "Le dossier Applications contient déjà cette version de {app}, ou une plus récente. Ouvrez celle-là.",
     "Ouvrir {app}", "Rester ici", "Copie impossible",
     "{app} n'a pas pu se copier dans Applications. Dans le Finder, glissez {app} sur le dossier Applications.",
     "Afficher dans le Finder", "Fermer"},
    {"en", "Install {app} in Applications?",
     "{app} isn't in your Applications folder yet, and can't update itself until it is. {app} can copy itself there and reopen.",
     "Install in Applications", "Not now", "{app} is already installed",
     "Applications already holds this version of {app}, or a newer one. Open that one instead.", "Open {app}",
     "Stay here", "Couldn't copy {app}",
     "{app} couldn't copy itself into Applications. In Finder, drag {app} onto the Applications folder.",
     "Show in Finder", "Close"},
    {"de", "{app} im Ordner „Programme“ installieren?",
     "{app} ist noch nicht im Ordner „Programme“ und kann sich erst dort selbst aktualisieren. {app} kann sich dorthin kopieren und neu öffnen.",
     "In „Programme“ installieren", "Später", "{app} ist bereits installiert",
     "Der Ordner „Programme“ enthält bereits diese oder eine neuere Version von {app}. Öffnen Sie stattdessen diese.",
     "{app} öffnen", "Hier bleiben", "{app} konnte nicht kopiert werden",
     "{app} konnte sich nicht in den Ordner „Programme“ kopieren. Ziehen Sie {app} im Finder auf den Ordner „Programme“.",
     "Im Finder zeigen", "Schließen"},
    {"es", "¿Instalar {app} en Aplicaciones?",
     "{app} aún no está en la carpeta Aplicaciones y no podrá actualizarse hasta que lo esté. {app} puede copiarse allí y volver a abrirse.",
     "Instalar en Aplicaciones", "Ahora no", "{app} ya está instalado",
     "La carpeta Aplicaciones ya contiene esta versión de {app} o una más reciente. Abra esa.", "Abrir {app}",
     "Quedarse aquí", "No se pudo copiar {app}",
     "{app} no pudo copiarse en Aplicaciones. En el Finder, arrastre {app} a la carpeta Aplicaciones.",
     "Mostrar en el Finder", "Cerrar"},
    {"it", "Installare {app} in Applicazioni?",
     "{app} non è ancora nella cartella Applicazioni e non potrà aggiornarsi finché non ci sarà. {app} può copiarsi lì e riaprirsi.",
     "Installa in Applicazioni", "Non ora", "{app} è già installato",
     "La cartella Applicazioni contiene già questa versione di {app} o una più recente. Apri quella.", "Apri {app}",
     "Resta qui", "Impossibile copiare {app}",
     "{app} non è riuscito a copiarsi in Applicazioni. Nel Finder, trascina {app} sulla cartella Applicazioni.",
     "Mostra nel Finder", "Chiudi"},
    {"nl", "{app} installeren in Apps?",
     "{app} staat nog niet in de map Apps en kan zichzelf pas bijwerken als het daar staat. {app} kan zichzelf daarheen kopiëren en opnieuw openen.",
     "Installeren in Apps", "Later", "{app} is al geïnstalleerd",
     "De map Apps bevat al deze versie van {app}, of een nieuwere. Open die.", "{app} openen", "Hier blijven",
     "{app} kon niet worden gekopieerd",
     "{app} kon zichzelf niet naar Apps kopiëren. Sleep {app} in de Finder naar de map Apps.", "Toon in Finder",
     "Sluiten"},
    {"pl", "Zainstalować {app} w folderze Aplikacje?",
     "{app} nie znajduje się jeszcze w folderze Aplikacje i nie może się aktualizować, dopóki tam nie trafi. {app} może się tam skopiować i ponownie otworzyć.",
     "Zainstaluj w Aplikacjach", "Nie teraz", "{app} jest już zainstalowany",
     "Folder Aplikacje zawiera już tę lub nowszą wersję {app}. Otwórz tamtą.", "Otwórz {app}", "Zostań tutaj",
     "Nie można skopiować {app}",
     "{app} nie mógł skopiować się do folderu Aplikacje. W Finderze przeciągnij {app} na folder Aplikacje.",
     "Pokaż w Finderze", "Zamknij"},
    {"pt", "Instalar {app} em Aplicações?",
     "{app} ainda não está na pasta Aplicações e não poderá atualizar-se enquanto não estiver. {app} pode copiar-se para lá e voltar a abrir.",
     "Instalar em Aplicações", "Agora não", "{app} já está instalado",
     "A pasta Aplicações já contém esta versão de {app} ou uma mais recente. Abra essa.", "Abrir {app}",
     "Ficar aqui", "Não foi possível copiar {app}",
     "{app} não conseguiu copiar-se para Aplicações. No Finder, arraste {app} para a pasta Aplicações.",
     "Mostrar no Finder", "Fechar"},
}};

}  // namespace tarvo::install_location
