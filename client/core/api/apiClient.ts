import type { AxiosInstance } from 'axios'
import { apiEnvironment } from './apiEnvironment'
import type { ApiEnvelope, ApiRequestConfig, ApiRequestOptions } from './types'

export { ApiError, isApiError } from './errorSanitizer'
export { AUTH_TOKEN_KEY, DEFAULT_TIMEOUT_MS, isRecordWrite, relativeRequestPath } from './requestRules'

// The base address is fixed when the page loads; changing `api_environment` needs a reload. The
// HTTP library comes with the first request.
let transport: Promise<AxiosInstance> | null = null

function loadTransport(): Promise<AxiosInstance> {
  transport ??= import('./axiosTransport').then(
    (module) => module.createApiClient(apiEnvironment.getCurrentApiUrl()),
    (error: unknown) => {
      transport = null
      throw error
    },
  )
  return transport
}

function withBody(data: unknown, options: ApiRequestOptions | undefined): ApiRequestOptions | undefined {
  if (typeof FormData !== 'undefined' && data instanceof FormData) {
    return { ...options, headers: { ...options?.headers, 'Content-Type': 'multipart/form-data' } }
  }
  return options
}

async function request<T = unknown>(config: ApiRequestConfig): Promise<ApiEnvelope<T>> {
  const options = withBody(config.data, config)
  const response = await (
    await loadTransport()
  ).request<ApiEnvelope<T>>({
    method: config.method,
    url: config.url,
    data: config.data,
    params: options?.params,
    headers: options?.headers,
    baseURL: options?.baseURL,
    timeout: options?.timeout,
    signal: options?.signal,
    responseType: options?.responseType,
  })
  return response.data
}

/** The one HTTP/JSON client of the service API. Every method resolves with the reply body. */
export const apiClient = {
  request,
  get<T = unknown>(url: string, options?: ApiRequestOptions) {
    return request<T>({ ...options, method: 'get', url })
  },
  post<T = unknown>(url: string, data?: unknown, options?: ApiRequestOptions) {
    return request<T>({ ...options, method: 'post', url, data })
  },
  put<T = unknown>(url: string, data?: unknown, options?: ApiRequestOptions) {
    return request<T>({ ...options, method: 'put', url, data })
  },
  patch<T = unknown>(url: string, data?: unknown, options?: ApiRequestOptions) {
    return request<T>({ ...options, method: 'patch', url, data })
  },
  /** A DELETE may carry a body: pass it as `data`. */
  delete<T = unknown>(url: string, options?: ApiRequestOptions & { data?: unknown }) {
    return request<T>({ ...options, method: 'delete', url })
  },
}

export type ApiClient = typeof apiClient
