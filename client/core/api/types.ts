/** Every reply body of the service. A 2xx reply with `success` false is a refusal the caller tests. */
export interface ApiEnvelope<T = unknown> {
  success: boolean
  data?: T
  message?: string
  error?: string
  code?: string
}

export type HttpMethod = 'get' | 'post' | 'put' | 'patch' | 'delete'

/** Per-call options understood by `apiClient`. */
export interface ApiRequestOptions {
  params?: Record<string, unknown>
  /** An explicit `Authorization` here wins over the stored token. */
  headers?: Record<string, string>
  baseURL?: string
  timeout?: number
  signal?: AbortSignal
  /** 'blob' for a reply that is a file (a picture), not JSON. */
  responseType?: 'json' | 'blob'
}

export interface ApiRequestConfig extends ApiRequestOptions {
  method: HttpMethod
  url: string
  data?: unknown
}
