// The upper half of the printer's code page 858: the code page 850 layout with the euro sign at
// 0xD5 (where 850 has the dotless i). One string per 16 bytes, so a character's byte reads off
// its line and column.

const UPPER_HALF = [
  'ÇüéâäàåçêëèïîìÄÅ', // 0x80
  'ÉæÆôöòûùÿÖÜø£Ø×ƒ', // 0x90
  'áíóúñÑªº¿®¬½¼¡«»', // 0xA0
  '░▒▓│┤ÁÂÀ©╣║╗╝¢¥┐', // 0xB0
  '└┴┬├─┼ãÃ╚╔╩╦╠═╬¤', // 0xC0
  'ðÐÊËÈ€ÍÎÏ┘┌█▄¦Ì▀', // 0xD0
  'ÓßÔÒõÕµþÞÚÛÙýÝ¯´', // 0xE0
  '\u00AD±‗¾¶§÷¸°¨·¹³²■\u00A0', // 0xF0
].join('');

const BYTE_OF = new Map<string, number>(Array.from(UPPER_HALF, (character, index) => [character, 0x80 + index]));

/** The byte 0x80..0xFF that holds the character in code page 858, or undefined. */
export const codePage858Byte = (character: string): number | undefined => BYTE_OF.get(character);
