import './theme.css';
import { accountLanguage, translations } from './i18n';
import { bootContext, runBoot } from './boot/boot-sequence';
import { bootSteps } from './boot/steps';
import { platform } from './platform';
import { installTheme } from './theme-sheet';

installTheme();
void runBoot(bootSteps, bootContext({ platform, storage: localStorage, document, translations, accountLanguage }));
