// Where parked tickets are kept, apart from their rules: the start clears them without loading the till.

export const HELD_TICKETS_KEY = 'tarvo.caisse.heldTickets';
export const TRAINING_HELD_TICKETS_KEY = 'tarvo.caisse.heldTickets.training';

export const heldKeyFor = (training: boolean) => (training ? TRAINING_HELD_TICKETS_KEY : HELD_TICKETS_KEY);
