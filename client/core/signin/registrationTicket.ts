/**
 * The registration ticket: a secret the service returns with each verification mail. Only its
 * holder sees the address as verified and may finish registering it, and every new mail
 * replaces it. Kept per tab (sessionStorage) under the normalised address, so a reload of the
 * wizard keeps it while other tabs and browsers never see it.
 */
import type { RegistrationMailReply } from '@/core/auth/types'

const KEY_PREFIX = 'registration_ticket:'

/** The address as the service compares it. */
export function normalisedEmail(email: string): string {
  return email.trim().toLowerCase()
}

/** The ticket of a verification-mail reply; empty when the reply carries none. */
export function ticketOfReply(data: RegistrationMailReply | undefined): string {
  const ticket = data?.registrationTicket
  return typeof ticket === 'string' ? ticket : ''
}

/** Remembers the ticket of the newest mail; an empty one forgets the older ticket, now void. */
export function saveRegistrationTicket(email: string, ticket: string): void {
  const key = KEY_PREFIX + normalisedEmail(email)
  try {
    if (ticket) sessionStorage.setItem(key, ticket)
    else sessionStorage.removeItem(key)
  } catch {
    // Storage refused: the wizard still holds the ticket in memory.
  }
}

export function readRegistrationTicket(email: string): string {
  try {
    return sessionStorage.getItem(KEY_PREFIX + normalisedEmail(email)) ?? ''
  } catch {
    return ''
  }
}

export function forgetRegistrationTicket(email: string): void {
  saveRegistrationTicket(email, '')
}
