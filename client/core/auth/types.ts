/** Per-user settings kept by the service; areas read their own keys. */
export interface UserSettings {
  customTags?: string[]
  archivedTags?: unknown[]
  deletedTagHashes?: unknown[]
  timezone?: string
  [key: string]: unknown
}

/** The user as the service returns it; the client keeps the whole object as received. */
export interface User {
  id: number
  email: string
  nickname?: string
  avatar?: string
  createdAt?: string
  hasPassword?: boolean
  settings?: UserSettings
  tagColors?: Record<string, string>
  [key: string]: unknown
}

export interface SavedAccount {
  user: User
  token: string
  lastLoginTime: string
}

export interface LoginCredentials {
  email: string
  password: string
  captchaId: string
  captchaAnswer: string
}

export interface SessionData {
  user: User
  token: string
}

export interface CreateTagReply {
  tagName: string
  customTags: string[]
  tagColors: Record<string, string>
  user?: { settings?: UserSettings }
}

export interface Captcha {
  captchaId: string
  captchaSvg: string
}

/** The reply to a verification mail; only the holder of its ticket may finish registering. */
export interface RegistrationMailReply {
  registrationTicket?: string
  [key: string]: unknown
}

export interface RegistrationRequest {
  email: string
  nickname: string
  password: string
  captchaId: string
  captchaAnswer: string
  /** The ticket of the newest verification mail, or the token of its link. */
  registrationTicket: string
}

export interface EmailVerificationReply {
  email?: string
  emailVerified?: boolean
}
