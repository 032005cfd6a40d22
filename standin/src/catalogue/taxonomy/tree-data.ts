// The hand-made part of the classification the stand-in serves: the families, classes and bricks
// the starter catalogues name, with their names (fr|en|it|es|de|nl|pl|pt) and a few aliases.
// Each class is one shop shelf; a family's trades decide which shops see its shelves and favour it.

import { LANGUAGE_CODES } from '@tarvo/caisse-core';
import type { Trade } from '@tarvo/caisse-core';

/** Eight names separated by "|", in the order of `TREE_LOCALES`; aliases likewise, comma separated within a language. */
type Names = string;

export interface BrickData {
  id: number;
  names: Names;
  aliases?: Names;
}

export interface ClassData {
  id: number;
  /** The shop shelf this class is. */
  shelf: string;
  names: Names;
  bricks: BrickData[];
}

export interface FamilyData {
  id: number;
  /** The shelf group of its classes. */
  group: string;
  /** Shops with one of these trades see its shelves and find it first; none: every shop has it. */
  trades: readonly Trade[];
  names: Names;
  classes: ClassData[];
}

/** The data's names are written in the order of the till's language list. */
export const TREE_LOCALES = LANGUAGE_CODES;

export const TREE: readonly FamilyData[] = [
  {
    id: 91_000_001, group: 'cycles', trades: ['bike'],
    names: 'Cycles|Cycling|Ciclismo|Ciclismo|Radsport|Fietsen|Rowery|Ciclismo',
    classes: [
      {
        id: 92_000_001, shelf: 'bikes',
        names: 'Vélos|Bicycles|Biciclette|Bicicletas|Fahrräder|Fietsen|Rowery|Bicicletas',
        bricks: [
          { id: 1026, names: 'Vélos|Bicycles|Biciclette|Bicicletas|Fahrräder|Fietsen|Rowery|Bicicletas',
            aliases: 'VTT, VAE, bicyclette, draisienne|bike, MTB, e-bike, balance bike|bici, MTB, e-bike|bici, BTT, bicicleta eléctrica|Rad, MTB, E-Bike, Laufrad|fiets, MTB, e-bike, loopfiets|rower, MTB, rower elektryczny|bicicleta, BTT, e-bike' },
        ],
      },
      {
        id: 92_000_002, shelf: 'bike_parts',
        names: 'Pièces de vélo|Bicycle parts|Ricambi per bici|Recambios de bicicleta|Fahrradteile|Fietsonderdelen|Części rowerowe|Peças de bicicleta',
        bricks: [
          { id: 4571, names: 'Pneus de vélo|Bicycle tyres|Copertoni per bici|Cubiertas de bicicleta|Fahrradreifen|Fietsbanden|Opony rowerowe|Pneus de bicicleta',
            aliases: 'boyau|tire|tubolare|neumático|Mantel|buitenband|opona|pneu' },
          { id: 4572, names: 'Chambres à air de vélo|Bicycle inner tubes|Camere d’aria per bici|Cámaras de bicicleta|Fahrradschläuche|Binnenbanden|Dętki rowerowe|Câmaras de ar de bicicleta',
            aliases: 'chambre|tube|camera d’aria|cámara|Schlauch|binnenband|dętka|câmara' },
          { id: 4576, names: 'Disques de frein de vélo|Bicycle brake rotors|Dischi freno per bici|Discos de freno de bicicleta|Fahrrad-Bremsscheiben|Remschijven voor fietsen|Tarcze hamulcowe rowerowe|Discos de travão de bicicleta' },
          { id: 4577, names: 'Plaquettes et patins de frein de vélo|Bicycle brake pads|Pastiglie freno per bici|Pastillas de freno de bicicleta|Fahrrad-Bremsbeläge|Remblokken voor fietsen|Klocki hamulcowe rowerowe|Pastilhas de travão de bicicleta',
            aliases: 'patins|brake shoes|pattini|zapatas|Bremsschuhe|remschoenen|okładziny|calços' },
          { id: 4586, names: 'Cassettes et roues libres|Bicycle cassettes|Cassette per bici|Cassettes de bicicleta|Fahrradkassetten|Cassettes voor fietsen|Kasety rowerowe|Cassetes de bicicleta',
            aliases: 'pignons|sprockets|pignoni|piñones|Ritzel|tandwielen|zębatki|pinhões' },
          { id: 4587, names: 'Chaînes de vélo|Bicycle chains|Catene per bici|Cadenas de bicicleta|Fahrradketten|Fietskettingen|Łańcuchy rowerowe|Correntes de bicicleta' },
          { id: 4593, names: 'Pédales de vélo|Bicycle pedals|Pedali per bici|Pedales de bicicleta|Fahrradpedale|Fietspedalen|Pedały rowerowe|Pedais de bicicleta' },
          { id: 4600, names: 'Rayons de vélo|Bicycle spokes|Raggi per bici|Radios de bicicleta|Fahrradspeichen|Fietsspaken|Szprychy rowerowe|Raios de bicicleta' },
          { id: 7477, names: 'Jeux de direction|Bicycle headsets|Serie sterzo|Juegos de dirección|Steuersätze|Balhoofdsets|Stery rowerowe|Caixas de direção' },
          { id: 499684, names: 'Gaines de câble de vélo|Bicycle cable housings|Guaine per cavi bici|Fundas de cable de bicicleta|Fahrrad-Zughüllen|Kabelbuitenkabels voor fietsen|Pancerze linek rowerowych|Bainhas de cabo de bicicleta' },
          { id: 499685, names: 'Câbles de vélo|Bicycle cables|Cavi per bici|Cables de bicicleta|Fahrradzüge|Fietskabels|Linki rowerowe|Cabos de bicicleta',
            aliases: 'câble de frein, câble de dérailleur|brake cable, gear cable|cavo freno, cavo cambio|cable de freno, cable de cambio|Bremszug, Schaltzug|remkabel, versnellingskabel|linka hamulca, linka przerzutki|cabo de travão, cabo de mudanças' },
          { id: 3292, names: 'Selles de vélo|Bicycle saddles|Selle per bici|Sillines de bicicleta|Fahrradsättel|Fietszadels|Siodełka rowerowe|Selins de bicicleta' },
          { id: 500092, names: 'Poignées de vélo|Bicycle grips|Manopole per bici|Puños de bicicleta|Fahrradgriffe|Fietshandvatten|Chwyty rowerowe|Punhos de bicicleta' },
        ],
      },
      {
        id: 92_000_003, shelf: 'bike_accessories',
        names: 'Accessoires de vélo|Bicycle accessories|Accessori per bici|Accesorios de bicicleta|Fahrradzubehör|Fietsaccessoires|Akcesoria rowerowe|Acessórios de bicicleta',
        bricks: [
          { id: 1027, names: 'Antivols de vélo|Bicycle locks|Lucchetti per bici|Candados de bicicleta|Fahrradschlösser|Fietssloten|Zapięcia rowerowe|Cadeados de bicicleta',
            aliases: 'cadenas, U|padlock, D-lock|catena, arco|candado, U|Bügelschloss, Kettenschloss|hangslot, beugelslot|kłódka, U-lock|cadeado, U' },
          { id: 1028, names: 'Porte-bagages de vélo|Bicycle racks|Portapacchi per bici|Portabultos de bicicleta|Fahrrad-Gepäckträger|Fietsdragers|Bagażniki rowerowe|Porta-bagagens de bicicleta' },
          { id: 3719, names: 'Garde-boue de vélo|Bicycle mudguards|Parafanghi per bici|Guardabarros de bicicleta|Fahrrad-Schutzbleche|Spatborden|Błotniki rowerowe|Guarda-lamas de bicicleta',
            aliases: 'fenders|fender|paraspruzzi|salpicaderas|Schutzblech|spatbord|osłony|para-lamas' },
          { id: 8239, names: 'Béquilles de vélo|Bicycle kickstands|Cavalletti per bici|Patas de cabra de bicicleta|Fahrradständer|Fietsstandaards|Nóżki rowerowe|Descansos de bicicleta' },
          { id: 3879, names: 'Sonnettes de vélo|Bicycle bells|Campanelli per bici|Timbres de bicicleta|Fahrradklingeln|Fietsbellen|Dzwonki rowerowe|Campainhas de bicicleta',
            aliases: 'klaxon|horn|clacson|bocina|Hupe|toeter|klakson|buzina' },
          { id: 3778, names: 'Sacoches de vélo|Bicycle panniers|Borse per bici|Alforjas de bicicleta|Fahrradtaschen|Fietstassen|Sakwy rowerowe|Alforges de bicicleta' },
          { id: 3341, names: 'Paniers de vélo|Bicycle baskets|Cestini per bici|Cestas de bicicleta|Fahrradkörbe|Fietsmanden|Koszyki rowerowe|Cestos de bicicleta' },
          { id: 4145, names: 'Porte-bidons|Bottle cages|Portaborraccia|Portabidones|Flaschenhalter|Bidonhouders|Koszyki na bidon|Suportes de bidão' },
          { id: 3243, names: 'Compteurs de vélo|Bicycle computers|Ciclocomputer|Cuentakilómetros de bicicleta|Fahrradcomputer|Fietscomputers|Liczniki rowerowe|Ciclocomputadores',
            aliases: 'GPS, cardio|GPS, speedometer|GPS, contachilometri|GPS, velocímetro|GPS, Tacho|GPS, snelheidsmeter|GPS, licznik|GPS, velocímetro' },
          { id: 2454, names: 'Éclairages et lampes|Lights and lamps|Luci e lampade|Luces y linternas|Leuchten und Lampen|Verlichting en lampen|Oświetlenie i lampki|Luzes e lanternas',
            aliases: 'phare, feu arrière, lampe frontale|headlamp, rear light, torch|fanale, luce posteriore, frontale|faro, luz trasera, frontal|Scheinwerfer, Rücklicht, Stirnlampe|koplamp, achterlicht, hoofdlamp|lampka przednia, lampka tylna, czołówka|farol, luz traseira, frontal' },
          { id: 5842, names: 'Sièges enfant pour vélo|Bicycle child seats|Seggiolini bici per bambini|Sillas infantiles para bicicleta|Fahrrad-Kindersitze|Fietsstoeltjes|Foteliki rowerowe|Cadeiras de criança para bicicleta',
            aliases: 'porte-bébé|baby seat|seggiolino|sillita|Kindersitz|kinderzitje|fotelik|cadeirinha' },
          { id: 3811, names: 'Remorques de vélo|Bicycle trailers|Rimorchi per bici|Remolques de bicicleta|Fahrradanhänger|Fietskarren|Przyczepki rowerowe|Reboques de bicicleta' },
          { id: 3827, names: 'Pompes à vélo|Bicycle pumps|Pompe per bici|Bombas de bicicleta|Fahrradpumpen|Fietspompen|Pompki rowerowe|Bombas de bicicleta',
            aliases: 'gonfleur|inflator|gonfiatore|hinchador|Luftpumpe|pomp|pompka|bomba de ar' },
          { id: 499694, names: 'Kits de réparation de crevaison|Puncture repair kits|Kit riparazione forature|Kits de reparación de pinchazos|Flickzeug|Bandenplaksets|Zestawy naprawcze do dętek|Kits de reparação de furos',
            aliases: 'rustines, colle|patches, glue|toppe, mastice|parches, pegamento|Flicken, Kleber|plakkers, solutie|łatki, klej|remendos, cola' },
        ],
      },
      {
        id: 92_000_004, shelf: 'cycling_protection',
        names: 'Protections de cycliste|Cycling protection|Protezioni per ciclisti|Protecciones de ciclismo|Radschutz|Fietsbescherming|Ochrona rowerzysty|Proteções de ciclismo',
        bricks: [
          { id: 1029, names: 'Casques de vélo|Bicycle helmets|Caschi da bici|Cascos de bicicleta|Fahrradhelme|Fietshelmen|Kaski rowerowe|Capacetes de bicicleta' },
        ],
      },
      {
        id: 92_000_005, shelf: 'cycling_apparel',
        names: 'Vêtements de cyclisme|Cycling clothing|Abbigliamento da ciclismo|Ropa de ciclismo|Radbekleidung|Fietskleding|Odzież rowerowa|Vestuário de ciclismo',
        bricks: [
          { id: 3246, names: 'Gants de cyclisme|Cycling gloves|Guanti da ciclismo|Guantes de ciclismo|Radhandschuhe|Fietshandschoenen|Rękawiczki rowerowe|Luvas de ciclismo',
            aliases: 'mitaines|mitts|guantini|mitones|Fingerlose|halve vingers|bez palców|mitenes' },
          { id: 3455, names: 'Maillots de cyclisme|Cycling jerseys|Maglie da ciclismo|Maillots de ciclismo|Radtrikots|Fietsshirts|Koszulki rowerowe|Camisolas de ciclismo' },
          { id: 3128, names: 'Cuissards de cyclisme|Cycling shorts|Pantaloncini da ciclismo|Culotes de ciclismo|Radhosen|Fietsbroeken|Spodenki rowerowe|Calções de ciclismo',
            aliases: 'cuissard à bretelles|bib shorts|salopette|culote con tirantes|Trägerhose|koersbroek|spodenki na szelkach|calções de alças' },
        ],
      },
    ],
  },
  {
    id: 91_000_002, group: 'winter', trades: ['ski'],
    names: 'Sports d’hiver|Winter sports|Sport invernali|Deportes de invierno|Wintersport|Wintersport|Sporty zimowe|Desportos de inverno',
    classes: [
      {
        id: 92_000_011, shelf: 'snow_gear',
        names: 'Skis et snowboards|Skis and snowboards|Sci e snowboard|Esquís y snowboards|Ski und Snowboards|Ski’s en snowboards|Narty i snowboardy|Esquis e snowboards',
        bricks: [
          { id: 1158, names: 'Skis alpins|Alpine skis|Sci alpini|Esquís alpinos|Alpinski|Alpineski’s|Narty zjazdowe|Esquis alpinos' },
          { id: 3331, names: 'Skis de fond|Cross-country skis|Sci di fondo|Esquís de fondo|Langlaufski|Langlaufski’s|Narty biegowe|Esquis de fundo',
            aliases: 'nordique|nordic|nordico|nórdico|Nordisch|noords|narciarstwo klasyczne|nórdico' },
          { id: 1164, names: 'Snowboards|Snowboards|Tavole da snowboard|Tablas de snowboard|Snowboards|Snowboards|Deski snowboardowe|Pranchas de snowboard', aliases: 'surf des neiges|snowboarding|snowboard|snow|Brett|plank|deska|snow' },
          { id: 3064, names: 'Raquettes à neige|Snowshoes|Racchette da neve|Raquetas de nieve|Schneeschuhe|Sneeuwschoenen|Rakiety śnieżne|Raquetes de neve' },
          { id: 7539, names: 'Luges|Sleds|Slittini|Trineos|Schlitten|Sleeën|Sanki|Trenós', aliases: 'traîneau|sledge, toboggan|slitta|trineo|Rodel|slee|sanie|trenó' },
        ],
      },
      {
        id: 92_000_012, shelf: 'snow_boots_bindings',
        names: 'Fixations, chaussures et bâtons|Bindings, boots and poles|Attacchi, scarponi e bastoncini|Fijaciones, botas y bastones|Bindungen, Schuhe und Stöcke|Bindingen, schoenen en stokken|Wiązania, buty i kije|Fixações, botas e bastões',
        bricks: [
          { id: 6063, names: 'Fixations de ski|Ski bindings|Attacchi da sci|Fijaciones de esquí|Skibindungen|Skibindingen|Wiązania narciarskie|Fixações de esqui' },
          { id: 1162, names: 'Fixations de snowboard|Snowboard bindings|Attacchi da snowboard|Fijaciones de snowboard|Snowboardbindungen|Snowboardbindingen|Wiązania snowboardowe|Fixações de snowboard' },
          { id: 505296, names: 'Pièces de fixation de ski|Ski binding parts|Ricambi per attacchi da sci|Piezas de fijaciones de esquí|Skibindungsteile|Onderdelen voor skibindingen|Części wiązań narciarskich|Peças de fixações de esqui',
            aliases: 'stop-ski|ski brakes|ski stopper|frenos de esquí|Skistopper|skistoppers|ski-stopery|travões de esqui' },
          { id: 6062, names: 'Chaussures de ski|Ski boots|Scarponi da sci|Botas de esquí|Skischuhe|Skischoenen|Buty narciarskie|Botas de esqui' },
          { id: 1163, names: 'Boots de snowboard|Snowboard boots|Scarponi da snowboard|Botas de snowboard|Snowboardschuhe|Snowboardschoenen|Buty snowboardowe|Botas de snowboard' },
          { id: 1157, names: 'Bâtons de ski|Ski poles|Bastoncini da sci|Bastones de esquí|Skistöcke|Skistokken|Kijki narciarskie|Bastões de esqui' },
        ],
      },
      {
        id: 92_000_013, shelf: 'snow_protection',
        names: 'Casques et masques de ski|Ski helmets and goggles|Caschi e maschere da sci|Cascos y gafas de esquí|Skihelme und Skibrillen|Skihelmen en skibrillen|Kaski i gogle narciarskie|Capacetes e óculos de esqui',
        bricks: [
          { id: 1161, names: 'Casques de ski|Ski helmets|Caschi da sci|Cascos de esquí|Skihelme|Skihelmen|Kaski narciarskie|Capacetes de esqui' },
          { id: 3550, names: 'Masques de ski|Ski goggles|Maschere da sci|Gafas de esquí|Skibrillen|Skibrillen|Gogle narciarskie|Óculos de esqui' },
          { id: 5050, names: 'Écrans de rechange pour masques|Replacement goggle lenses|Lenti di ricambio per maschere|Lentes de recambio para gafas|Ersatzgläser für Skibrillen|Vervangende lenzen voor skibrillen|Zapasowe szybki do gogli|Lentes de substituição para óculos' },
        ],
      },
      {
        id: 92_000_014, shelf: 'snow_care_transport',
        names: 'Entretien et transport des skis|Ski care and transport|Manutenzione e trasporto sci|Mantenimiento y transporte de esquís|Skipflege und -transport|Skionderhoud en -transport|Konserwacja i transport nart|Manutenção e transporte de esquis',
        bricks: [
          { id: 7224, names: 'Housses à skis|Ski bags|Sacche porta sci|Fundas de esquí|Skisäcke|Skitassen|Pokrowce na narty|Sacos para esquis' },
          { id: 7558, names: 'Porte-skis de voiture|Car ski racks|Portasci per auto|Portaesquís para coche|Auto-Skiträger|Skidragers voor auto’s|Bagażniki samochodowe na narty|Porta-esquis para automóvel' },
          { id: 499681, names: 'Sangles à skis|Ski straps|Cinghie per sci|Correas para esquís|Skiriemen|Skibanden|Paski do nart|Correias para esquis' },
          { id: 8074, names: 'Farts de glisse|Ski wax|Sciolina|Ceras para esquí|Skiwachs|Skiwax|Smary do nart|Ceras para esqui', aliases: 'fart, wax|wax|cera|cera|Wachs|was|wosk|cera' },
          { id: 505772, names: 'Kits d’entretien des skis|Ski tuning kits|Kit di manutenzione sci|Kits de puesta a punto de esquís|Skiservice-Sets|Skionderhoudssets|Zestawy serwisowe do nart|Kits de afinação de esquis',
            aliases: 'affûtage|edge sharpening|affilatura lamine|afilado de cantos|Kantenschleifen|kanten slijpen|ostrzenie krawędzi|afiação' },
        ],
      },
      {
        id: 92_000_015, shelf: 'mountain_safety',
        names: 'Sécurité en montagne|Mountain safety|Sicurezza in montagna|Seguridad en montaña|Bergsicherheit|Veiligheid in de bergen|Bezpieczeństwo w górach|Segurança na montanha',
        bricks: [
          { id: 499952, names: 'Sondes d’avalanche|Avalanche probes|Sonde da valanga|Sondas de avalancha|Lawinensonden|Lawinesondes|Sondy lawinowe|Sondas de avalanche' },
          { id: 499877, names: 'Sacs airbag d’avalanche|Avalanche airbag packs|Zaini airbag da valanga|Mochilas airbag de avalancha|Lawinenairbag-Rucksäcke|Lawine-airbagrugzakken|Plecaki lawinowe|Mochilas airbag de avalanche' },
        ],
      },
    ],
  },
  {
    id: 91_000_003, group: 'water', trades: ['boat', 'surf'],
    names: 'Sports nautiques|Water sports|Sport acquatici|Deportes acuáticos|Wassersport|Watersport|Sporty wodne|Desportos aquáticos',
    classes: [
      {
        id: 92_000_021, shelf: 'boats_paddling',
        names: 'Embarcations et pagaies|Boats and paddling|Imbarcazioni e pagaie|Embarcaciones y palas|Boote und Paddel|Boten en peddels|Łodzie i wiosła|Embarcações e remos',
        bricks: [
          { id: 1127, names: 'Kayaks|Kayaks|Kayak|Kayaks|Kajaks|Kajaks|Kajaki|Caiaques' },
          { id: 1124, names: 'Canoës|Canoes|Canoe|Canoas|Kanus|Kano’s|Kanadyjki|Canoas' },
          { id: 6097, names: 'Pédalos|Pedal boats|Pedalò|Hidropedales|Tretboote|Waterfietsen|Rowery wodne|Gaivotas' },
          { id: 1129, names: 'Pagaies|Paddles|Pagaie|Palas|Paddel|Peddels|Wiosła|Remos', aliases: 'rame|oar|remo|remo|Ruder|roeispaan|wiosło|remo' },
          { id: 6312, names: 'Accessoires de kayak|Kayak accessories|Accessori per kayak|Accesorios de kayak|Kajakzubehör|Kajakaccessoires|Akcesoria kajakowe|Acessórios de caiaque',
            aliases: 'jupe, dérive|spray skirt|paraspruzzi|faldón|Spritzdecke|spatzeil|fartuch|saia' },
          { id: 1128, names: 'Gilets de sauvetage|Life jackets|Giubbotti di salvataggio|Chalecos salvavidas|Schwimmwesten|Zwemvesten|Kamizelki ratunkowe|Coletes salva-vidas',
            aliases: 'gilet d’aide à la flottabilité|buoyancy aid, PFD|aiuto al galleggiamento|chaleco de flotación|Auftriebshilfe|drijfhulp|kamizelka asekuracyjna|auxiliar de flutuação' },
        ],
      },
      {
        id: 92_000_022, shelf: 'boardsports',
        names: 'Planches et voiles|Boards and sails|Tavole e vele|Tablas y velas|Boards und Segel|Planken en zeilen|Deski i żagle|Pranchas e velas',
        bricks: [
          { id: 6288, names: 'Stand-up paddles|Stand-up paddle boards|Tavole da SUP|Tablas de pádel surf|Stand-up-Paddle-Boards|Supboards|Deski SUP|Pranchas de stand-up paddle', aliases: 'SUP, paddle|SUP|SUP|SUP|SUP|SUP|SUP|SUP' },
          { id: 3320, names: 'Planches de surf|Surfboards|Tavole da surf|Tablas de surf|Surfbretter|Surfplanken|Deski surfingowe|Pranchas de surf' },
          { id: 3894, names: 'Planches à voile|Windsurf boards|Tavole da windsurf|Tablas de windsurf|Windsurfbretter|Windsurfplanken|Deski windsurfingowe|Pranchas de windsurf' },
          { id: 6287, names: 'Bodyboards|Bodyboards|Bodyboard|Bodyboards|Bodyboards|Bodyboards|Bodyboardy|Bodyboards' },
          { id: 5580, names: 'Planches de kitesurf|Kiteboards|Tavole da kitesurf|Tablas de kitesurf|Kiteboards|Kiteboards|Deski kitesurfingowe|Pranchas de kitesurf' },
          { id: 499964, names: 'Leashs|Leashes|Leash|Invento|Leashes|Leashes|Linki bezpieczeństwa|Leashes', aliases: 'lycra, attache|leg rope|laccio|leash|Sicherungsleine|enkellijn|leash|leash' },
          { id: 3413, names: 'Voiles de planche à voile|Windsurf sails|Vele da windsurf|Velas de windsurf|Windsurfsegel|Windsurfzeilen|Żagle windsurfingowe|Velas de windsurf' },
          { id: 5582, names: 'Ailes de kitesurf|Kites|Aquiloni da kitesurf|Cometas de kitesurf|Kites|Kites|Latawce kitesurfingowe|Papagaios de kitesurf', aliases: 'kite|kite|kite|kite|Drachen|vlieger|kite|kite' },
          { id: 5583, names: 'Harnais de kitesurf|Kite harnesses|Trapezi da kitesurf|Arneses de kitesurf|Kite-Trapeze|Kitetrapezes|Trapezy kitesurfingowe|Arneses de kitesurf' },
          { id: 3908, names: 'Ailerons de planche|Board fins|Pinne per tavole|Quillas de tabla|Finnen|Vinnen|Stateczniki|Quilhas de prancha', aliases: 'dérive|fin|deriva|quilla|Finne|vin|fin|quilha' },
          { id: 3579, names: 'Housses de planche|Board bags|Sacche per tavole|Fundas de tabla|Boardbags|Boardbags|Pokrowce na deski|Capas de prancha' },
          { id: 8173, names: 'Porte-planches de voiture|Car board racks|Portatavole per auto|Portatablas para coche|Auto-Boardträger|Surfplankdragers voor auto’s|Bagażniki samochodowe na deski|Porta-pranchas para automóvel' },
          { id: 3801, names: 'Wax de surf|Surf wax|Cera per surf|Cera de surf|Surfwachs|Surfwax|Wosk surfingowy|Cera de surf', aliases: 'pain de wax|board wax|paraffina|parafina|Wachs|was|parafina|parafina' },
        ],
      },
      {
        id: 92_000_023, shelf: 'diving_swimming',
        names: 'Plongée et natation|Diving and swimming|Sub e nuoto|Buceo y natación|Tauchen und Schwimmen|Duiken en zwemmen|Nurkowanie i pływanie|Mergulho e natação',
        bricks: [
          { id: 1140, names: 'Masques de plongée|Diving masks|Maschere da sub|Gafas de buceo|Taucherbrillen|Duikbrillen|Maski do nurkowania|Máscaras de mergulho' },
          { id: 1142, names: 'Tubas|Snorkels|Boccagli|Tubos de buceo|Schnorchel|Snorkels|Fajki do nurkowania|Tubos de snorkel' },
          { id: 1139, names: 'Palmes de plongée|Diving fins|Pinne da sub|Aletas de buceo|Tauchflossen|Duikvinnen|Płetwy do nurkowania|Barbatanas de mergulho' },
          { id: 499867, names: 'Kits masque et tuba|Snorkel sets|Set maschera e boccaglio|Kits de gafas y tubo|Schnorchelsets|Snorkelsets|Zestawy do snorkelingu|Conjuntos de snorkel' },
          { id: 5312, names: 'Couteaux de plongée|Dive knives|Coltelli da sub|Cuchillos de buceo|Tauchermesser|Duikmessen|Noże nurkowe|Facas de mergulho' },
          { id: 3360, names: 'Lunettes de natation|Swim goggles|Occhialini da nuoto|Gafas de natación|Schwimmbrillen|Zwembrillen|Okulary pływackie|Óculos de natação' },
          { id: 3807, names: 'Bonnets de bain|Swim caps|Cuffie da nuoto|Gorros de natación|Badekappen|Badmutsen|Czepki pływackie|Toucas de natação' },
          { id: 2512, names: 'Palmes de natation|Swim fins|Pinne da nuoto|Aletas de natación|Schwimmflossen|Zwemvliezen|Płetwy pływackie|Barbatanas de natação' },
          { id: 7104, names: 'Brassards et flotteurs|Armbands and floats|Braccioli e galleggianti|Manguitos y flotadores|Schwimmflügel und Auftriebshilfen|Zwembandjes en drijvers|Rękawki i pływaki|Braçadeiras e flutuadores', aliases: 'planche de natation|kickboard|tavoletta|tabla de natación|Schwimmbrett|zwemplankje|deska do pływania|prancha de natação' },
        ],
      },
      {
        id: 92_000_024, shelf: 'water_apparel',
        names: 'Combinaisons et protections nautiques|Wetsuits and water protection|Mute e protezioni acquatiche|Neoprenos y protecciones acuáticas|Neoprenanzüge und Wasserschutz|Wetsuits en waterbescherming|Pianki i ochrona wodna|Fatos e proteções aquáticas',
        bricks: [
          { id: 1147, names: 'Combinaisons néoprène|Wetsuits|Mute in neoprene|Trajes de neopreno|Neoprenanzüge|Wetsuits|Pianki|Fatos de neoprene', aliases: 'shorty|shorty|shorty|shorty|Shorty|shorty|shorty|shorty' },
          { id: 3376, names: 'Lycras anti-UV|Rash guards|Rash guard|Licras|Rashguards|Rashguards|Koszulki UV|Licras' },
          { id: 7449, names: 'Gants de voile|Sailing gloves|Guanti da vela|Guantes de vela|Segelhandschuhe|Zeilhandschoenen|Rękawice żeglarskie|Luvas de vela' },
          { id: 5399, names: 'Chaussons et cagoules néoprène|Neoprene boots and hoods|Calzari e cappucci in neoprene|Escarpines y capuchas de neopreno|Neoprenschuhe und -hauben|Neopreen schoenen en kappen|Buty i kaptury neoprenowe|Botas e capuzes de neoprene' },
          { id: 499687, names: 'Casques de sports nautiques|Water sports helmets|Caschi per sport acquatici|Cascos de deportes acuáticos|Wassersporthelme|Watersporthelmen|Kaski do sportów wodnych|Capacetes de desportos aquáticos' },
          { id: 502974, names: 'Sacs étanches|Dry bags|Sacche stagne|Bolsas estancas|Packsäcke|Droogzakken|Worki wodoszczelne|Sacos estanques' },
        ],
      },
    ],
  },
  {
    id: 91_000_004, group: 'apparel', trades: ['apparel'],
    names: 'Vêtements et accessoires|Clothing and accessories|Abbigliamento e accessori|Ropa y complementos|Bekleidung und Accessoires|Kleding en accessoires|Odzież i dodatki|Vestuário e acessórios',
    classes: [
      {
        id: 92_000_031, shelf: 'outdoor_clothing',
        names: 'Vêtements de sport et de plein air|Sports and outdoor clothing|Abbigliamento sportivo e outdoor|Ropa deportiva y de exterior|Sport- und Outdoorbekleidung|Sport- en buitenkleding|Odzież sportowa i outdoorowa|Vestuário desportivo e de exterior',
        bricks: [
          { id: 5598, names: 'Vestes et blousons|Jackets and coats|Giacche e giubbotti|Chaquetas y abrigos|Jacken und Mäntel|Jassen|Kurtki|Casacos e blusões', aliases: 'imperméable, coupe-vent|raincoat, windbreaker|impermeabile, antivento|impermeable, cortavientos|Regenjacke, Windjacke|regenjas, windjack|kurtka przeciwdeszczowa, wiatrówka|impermeável, corta-vento' },
          { id: 5514, names: 'Pantalons de pluie|Rain trousers|Pantaloni antipioggia|Pantalones de lluvia|Regenhosen|Regenbroeken|Spodnie przeciwdeszczowe|Calças impermeáveis', aliases: 'surpantalon|overtrousers|sovrapantaloni|cubrepantalón|Überhose|overbroek|spodnie ochronne|sobrecalças' },
          { id: 204, names: 'Pantalons|Trousers|Pantaloni|Pantalones|Hosen|Broeken|Spodnie|Calças' },
          { id: 2562, names: 'Hauts techniques et sous-couches|Base layer tops|Maglie intime tecniche|Camisetas térmicas|Funktionsunterhemden|Thermoshirts|Koszulki termoaktywne|Camisolas térmicas', aliases: 'maillot thermique|thermal top|maglia termica|camiseta térmica|Thermoshirt|thermisch shirt|koszulka termiczna|camisola térmica' },
          { id: 1807, names: 'Collants et bas techniques|Base layer bottoms|Calzamaglie tecniche|Mallas térmicas|Funktionsunterhosen|Thermobroeken|Kalesony termoaktywne|Calças térmicas', aliases: 'caleçon long|long johns|calzamaglia|leggings|lange Unterhose|lange onderbroek|legginsy|ceroulas' },
        ],
      },
      {
        id: 92_000_032, shelf: 'clothing_accessories',
        names: 'Accessoires vestimentaires|Clothing accessories|Accessori di abbigliamento|Complementos de vestir|Bekleidungsaccessoires|Kledingaccessoires|Dodatki odzieżowe|Acessórios de vestuário',
        bricks: [
          { id: 209, names: 'Chaussettes|Socks|Calze|Calcetines|Socken|Sokken|Skarpety|Meias' },
          { id: 170, names: 'Gants et moufles|Gloves and mittens|Guanti e muffole|Guantes y manoplas|Handschuhe und Fäustlinge|Handschoenen en wanten|Rękawiczki i rękawice|Luvas e mitenes' },
          { id: 499972, names: 'Tours de cou|Neck warmers|Scaldacollo|Braga de cuello|Halswärmer|Nekwarmers|Kominy|Golas', aliases: 'cache-cou, buff|snood, buff|buff|buff|Schlauchschal, Buff|col, buff|buff|buff' },
          { id: 178, names: 'Lunettes de soleil|Sunglasses|Occhiali da sole|Gafas de sol|Sonnenbrillen|Zonnebrillen|Okulary przeciwsłoneczne|Óculos de sol' },
        ],
      },
    ],
  },
  {
    id: 91_000_005, group: 'outdoor', trades: [],
    names: 'Plein air et randonnée|Outdoor and hiking|Outdoor ed escursionismo|Aire libre y senderismo|Outdoor und Wandern|Outdoor en wandelen|Outdoor i turystyka|Ar livre e caminhada',
    classes: [
      {
        id: 92_000_041, shelf: 'bags_hydration',
        names: 'Sacs et hydratation|Bags and hydration|Zaini e idratazione|Mochilas e hidratación|Rucksäcke und Trinken|Tassen en drinken|Plecaki i nawodnienie|Mochilas e hidratação',
        bricks: [
          { id: 100, names: 'Sacs à dos|Backpacks|Zaini|Mochilas|Rucksäcke|Rugzakken|Plecaki|Mochilas' },
          { id: 5635, names: 'Sacs d’hydratation|Hydration packs|Zaini idrici|Mochilas de hidratación|Trinkrucksäcke|Drinkrugzakken|Plecaki z bukłakiem|Mochilas de hidratação', aliases: 'poche à eau|water bladder|sacca idrica|bolsa de agua|Trinkblase|drinkzak|bukłak|bolsa de água' },
          { id: 3435, names: 'Gourdes et bidons|Water bottles|Borracce|Botellas y bidones|Trinkflaschen|Drinkflessen|Bidony|Garrafas e bidões', aliases: 'bidon|bottle|borraccia|bidón|Flasche|bidon|bidon|bidão' },
        ],
      },
      {
        id: 92_000_042, shelf: 'hiking_gear',
        names: 'Matériel de randonnée|Hiking gear|Attrezzatura da escursionismo|Material de senderismo|Wanderausrüstung|Wandeluitrusting|Sprzęt turystyczny|Material de caminhada',
        bricks: [
          { id: 3738, names: 'Bâtons de randonnée|Trekking poles|Bastoncini da trekking|Bastones de trekking|Wanderstöcke|Wandelstokken|Kije trekkingowe|Bastões de caminhada', aliases: 'marche nordique|nordic walking|nordic walking|marcha nórdica|Nordic Walking|nordic walking|nordic walking|marcha nórdica' },
        ],
      },
    ],
  },
  {
    id: 91_000_006, group: 'care', trades: [],
    names: 'Hygiène, soins et nutrition|Health, care and nutrition|Igiene, cura e nutrizione|Higiene, cuidado y nutrición|Pflege und Ernährung|Verzorging en voeding|Higiena, pielęgnacja i odżywianie|Higiene, cuidados e nutrição',
    classes: [
      {
        id: 92_000_051, shelf: 'skin_care',
        names: 'Soins de la peau|Skin care|Cura della pelle|Cuidado de la piel|Hautpflege|Huidverzorging|Pielęgnacja skóry|Cuidados da pele',
        bricks: [
          { id: 2844, names: 'Crèmes solaires|Sunscreen|Creme solari|Protectores solares|Sonnencreme|Zonnebrandcrème|Kremy z filtrem|Protetores solares', aliases: 'écran total|sun cream, sunblock|protezione solare|crema solar|Sonnenschutz|zonnecrème|filtr UV|protetor solar' },
          { id: 543573, names: 'Baumes à lèvres|Lip balms|Burrocacao|Bálsamos labiales|Lippenbalsam|Lippenbalsems|Balsamy do ust|Bálsamos labiais', aliases: 'stick lèvres|lip salve|stick labbra|protector labial|Lippenpflegestift|lippenstift|pomadka ochronna|protetor labial' },
        ],
      },
      {
        id: 92_000_052, shelf: 'sports_nutrition',
        names: 'Nutrition sportive|Sports nutrition|Nutrizione sportiva|Nutrición deportiva|Sporternährung|Sportvoeding|Odżywki sportowe|Nutrição desportiva',
        bricks: [
          { id: 2984, names: 'Barres énergétiques|Energy bars|Barrette energetiche|Barritas energéticas|Energieriegel|Energierepen|Batony energetyczne|Barras energéticas', aliases: 'barre de céréales|cereal bar|barretta|barrita|Müsliriegel|mueslireep|baton|barra de cereais' },
        ],
      },
    ],
  },
  {
    id: 91_000_007, group: 'maintenance', trades: [],
    names: 'Entretien et produits techniques|Maintenance and technical products|Manutenzione e prodotti tecnici|Mantenimiento y productos técnicos|Pflege- und Technikprodukte|Onderhoud en technische producten|Konserwacja i produkty techniczne|Manutenção e produtos técnicos',
    classes: [
      {
        id: 92_000_061, shelf: 'lubricants_cleaners',
        names: 'Lubrifiants et nettoyants|Lubricants and cleaners|Lubrificanti e detergenti|Lubricantes y limpiadores|Schmier- und Reinigungsmittel|Smeermiddelen en reinigers|Smary i środki czyszczące|Lubrificantes e produtos de limpeza',
        bricks: [
          { id: 2735, names: 'Lubrifiants, graisses et dégraissants|Lubricants, greases and degreasers|Lubrificanti, grassi e sgrassatori|Lubricantes, grasas y desengrasantes|Schmiermittel, Fette und Entfetter|Smeermiddelen, vetten en ontvetters|Smary, tłuszcze i odtłuszczacze|Lubrificantes, massas e desengordurantes', aliases: 'huile de chaîne|chain oil|olio catena|aceite de cadena|Kettenöl|kettingolie|olej do łańcucha|óleo de corrente' },
        ],
      },
    ],
  },
];

/** The shelves of services, which no brick leads to; every shop has them. */
export const SERVICE_SHELVES: readonly { code: string; names: Names }[] = [
  { code: 'service_packages', names: 'Forfaits d’entretien|Service packages|Pacchetti di manutenzione|Paquetes de mantenimiento|Servicepakete|Onderhoudspakketten|Pakiety serwisowe|Pacotes de manutenção' },
  { code: 'repair_labour', names: 'Main-d’œuvre de réparation|Repair labour|Manodopera di riparazione|Mano de obra de reparación|Reparaturarbeit|Reparatiearbeid|Robocizna naprawcza|Mão de obra de reparação' },
  { code: 'assembly_customization', names: 'Montage et personnalisation|Assembly and customisation|Montaggio e personalizzazione|Montaje y personalización|Montage und Anpassung|Montage en personalisatie|Montaż i personalizacja|Montagem e personalização' },
  { code: 'diagnostics_expertise', names: 'Diagnostic et expertise|Diagnostics and appraisal|Diagnosi e perizia|Diagnóstico y peritaje|Diagnose und Gutachten|Diagnose en expertise|Diagnostyka i ekspertyza|Diagnóstico e peritagem' },
];
