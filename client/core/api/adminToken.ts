/** The administration console's own token; only the console's clients send it. */
export const ADMIN_TOKEN_KEY = 'admin_token'
